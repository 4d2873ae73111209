#include "external/database/sqlite/WriterGate.h"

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
  std::unique_ptr<WriterGate>& gate = registry.gates[file];
  if (!gate) gate = std::make_unique<WriterGate>();
  return *gate;
}

bool WriterGate::Enter(std::chrono::milliseconds limit) {
  if (holder_.load() == std::this_thread::get_id()) return false;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (mutex_.try_lock_for(kStopCheck)) {
      holder_.store(std::this_thread::get_id());
      return true;
    }
    if (StopRequested() || std::chrono::steady_clock::now() >= until) return false;
  }
}

void WriterGate::Leave() {
  holder_.store(std::thread::id());
  mutex_.unlock();
}

}  // namespace quelvar::db::sqlite
