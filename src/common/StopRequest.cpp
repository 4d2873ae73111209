#include "common/StopRequest.h"

#include <atomic>

namespace quelvar {
namespace {

// Lock-free, so that the signal handler may write it.
std::atomic<int> stop_reason{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RequestStop(int reason) noexcept {
  stop_reason.store(reason == 0 ? -1 : reason);
}

bool StopRequested() noexcept {
  return stop_reason.load() != 0;
}

int StopReason() noexcept {
  const int reason = stop_reason.load();
  return reason < 0 ? 0 : reason;
}

}  // namespace quelvar
