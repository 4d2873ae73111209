/*
 * Keeps one due time per timer, recomputed from the clock whenever the countdown restarts.
 */
#include "ui/Timer.h"

namespace quelvar::ui {

Timer::Timer(Clock& clock, std::chrono::milliseconds interval, bool enabled)
    : clock_(clock), interval_(interval), enabled_(enabled) {
  if (enabled_) Restart();
}

void Timer::SetInterval(std::chrono::milliseconds interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (enabled_) Restart();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) Restart();
}

bool Timer::TickIfDue() {
  if (!enabled_ || clock_.Now() < due_) return false;
  // The next due time counts from now, not from the old due time: with interval 100, due at 1000
  // and ticked at 1030, the next due time is 1130.
  Restart();
  if (OnTimer) OnTimer(*this);
  return true;
}

void Timer::Restart() {
  due_ = clock_.Now() + interval_;
}

}  // namespace quelvar::ui
