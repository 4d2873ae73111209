/*
 * Implements the writer gate. A process-wide registry hands out one gate per path, and each gate
 * is a holder thread id under a mutex. A condition variable wakes one waiter when the gate is
 * left.
 */
#include "external/database/sqlite/WriterGate.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/Mutex.h"
#include "common/StopRequest.h"

namespace quelvar::db::sqlite {
namespace {

using namespace std::chrono_literals;

// How often a waiter looks at the stop request.
constexpr auto kStopCheck = 20ms;

// The gates of the process, by file.
struct Registry {
  Mutex mutex;
  std::map<std::string, std::unique_ptr<WriterGate>> gates GUARDED_BY(mutex);
};

}  // namespace

WriterGate& WriterGate::For(const std::string& file) {
  static Registry registry;
  MutexLock lock(registry.mutex);
  // The map's operator[] makes an empty slot for a new path. The unique_ptr keeps the returned
  // gate at one address as the map grows.
  std::unique_ptr<WriterGate>& gate = registry.gates[file];
  if (!gate) gate = std::make_unique<WriterGate>();
  return *gate;
}

bool WriterGate::Enter(std::chrono::milliseconds limit) {
  const auto self = std::this_thread::get_id();
  const auto until = std::chrono::steady_clock::now() + limit;
  MutexLock lock(mutex_);
  if (holder_ == self) return false;
  while (holder_ != std::thread::id()) {
    const auto now = std::chrono::steady_clock::now();
    if (StopRequested() || now >= until) return false;
    // Waking at least every 20 ms lets a stop request end the wait within about that, even with no
    // Leave.
    freed_.WaitUntil(mutex_, std::min(until, now + kStopCheck));
  }
  holder_ = self;
  return true;
}

void WriterGate::Leave() {
  {
    MutexLock lock(mutex_);
    holder_ = std::thread::id();
  }
  // Notifying after the mutex is released lets the woken waiter take it at once.
  freed_.NotifyOne();
}

}  // namespace quelvar::db::sqlite
