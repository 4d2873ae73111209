#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "ui/Application.h"
#include "ui/Timer.h"

namespace quelvar::ui {

// Delivers timer ticks on a replaceable clock: real time in a run, virtual
// time in tests. One thread runs it; handlers run inside RunDue.
class EventLoop {
 public:
  explicit EventLoop(Clock& clock) : clock_(clock) {}

  // REQUIRES: the timer outlives the loop or is never due again.
  void Add(Timer& timer) { timers_.push_back(&timer); }

  // Delivers one tick to every timer that is on and due.
  void RunDue();

  // The earliest moment a timer that is on is due, if any is on.
  std::optional<std::chrono::system_clock::time_point> NextDue() const;

  // Runs ticks until `stop` says so or the clock reaches `until` (ticks due
  // at that moment still run). Between
  // ticks it sleeps on the clock, at most `slice` at a time so that a stop
  // request is seen promptly.
  void Run(const std::function<bool()>& stop,
           std::optional<std::chrono::system_clock::time_point> until = std::nullopt,
           std::chrono::milliseconds slice = std::chrono::milliseconds(200));

 private:
  Clock& clock_;
  std::vector<Timer*> timers_;
};

}  // namespace quelvar::ui
