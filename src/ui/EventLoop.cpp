#include "ui/EventLoop.h"

#include <algorithm>

namespace quelvar::ui {

void EventLoop::RunDue() {
  // A copy, so that a handler may add timers without invalidating the walk.
  const std::vector<Timer*> timers = timers_;
  for (Timer* timer : timers) timer->TickIfDue();
}

std::optional<std::chrono::system_clock::time_point> EventLoop::NextDue() const {
  std::optional<std::chrono::system_clock::time_point> next;
  for (const Timer* timer : timers_) {
    if (timer->Enabled() && (!next || timer->Due() < *next)) next = timer->Due();
  }
  return next;
}

void EventLoop::Run(const std::function<bool()>& stop,
                    std::optional<std::chrono::system_clock::time_point> until,
                    std::chrono::milliseconds slice) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  while (!stop()) {
    RunDue();
    if (stop()) return;
    if (until && clock_.Now() >= *until) return;
    auto wake = clock_.Now() + slice;
    if (auto next = NextDue()) wake = std::min(wake, *next);
    if (until) wake = std::min(wake, *until);
    const auto wait = duration_cast<milliseconds>(wake - clock_.Now());
    // Sub-millisecond waits round up, so a due time is never missed by spinning.
    clock_.Sleep(std::max(wait, milliseconds(wake > clock_.Now() ? 1 : 0)));
  }
}

}  // namespace quelvar::ui
