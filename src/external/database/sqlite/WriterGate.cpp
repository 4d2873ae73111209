#include "external/database/sqlite/WriterGate.h"

#include <map>
#include <memory>

#include "common/StopRequest.h"

namespace quelvar::db::sqlite {
namespace {

using namespace std::chrono_literals;

// How often a waiter looks at the stop request.
constexpr auto kStopCheck = 20ms;

}  // namespace

WriterGate& WriterGate::For(const std::string& file) {
  static std::mutex registry_mutex;  // guards gates
  static std::map<std::string, std::unique_ptr<WriterGate>> gates;
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::unique_ptr<WriterGate>& gate = gates[file];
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
