#pragma once

#include <chrono>
#include <functional>

#include "ui/Application.h"

namespace quelvar::ui {

// The model of a window timer: an interval, an enabled flag, a free integer
// `Tag`, and the handler it calls when its countdown runs out. Changing the
// interval or switching it on restarts the countdown, as a window timer does;
// the event loop that owns the time delivers the ticks.
class Timer {
 public:
  using Handler = std::function<void(Timer& sender)>;

  // The countdown starts now when the timer is created enabled.
  Timer(Clock& clock, std::chrono::milliseconds interval, bool enabled = true);

  std::chrono::milliseconds Interval() const { return interval_; }
  // A different interval restarts the countdown; the same one changes nothing.
  void SetInterval(std::chrono::milliseconds interval);
  bool Enabled() const { return enabled_; }
  // Switching on restarts the countdown; switching off stops it.
  void SetEnabled(bool enabled);

  // When the next tick is due; meaningful only while enabled.
  std::chrono::system_clock::time_point Due() const { return due_; }
  // Delivers one tick if the timer is on and due: the next countdown starts
  // before the handler runs, so the handler may restart or stop it.
  bool TickIfDue();

  int Tag = 0;
  Handler OnTimer;

 private:
  void Restart();

  Clock& clock_;
  std::chrono::milliseconds interval_;
  bool enabled_;
  std::chrono::system_clock::time_point due_{};
};

}  // namespace quelvar::ui
