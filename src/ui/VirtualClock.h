#pragma once

#include <chrono>

#include "ui/Application.h"

namespace quelvar::ui {

// Time that moves only when someone sleeps or advances it: schedules and
// polls run in tests without waiting.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(
      std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{} +
                                                    std::chrono::hours(24 * 365 * 50))
      : now_(start) {}

  std::chrono::system_clock::time_point Now() override { return now_; }
  void Sleep(std::chrono::milliseconds span) override {
    now_ += span;
    slept_ += span;
  }
  void Advance(std::chrono::milliseconds span) { now_ += span; }
  // The total of all sleeps, to check how long an operation would have waited.
  std::chrono::milliseconds Slept() const { return slept_; }

 private:
  std::chrono::system_clock::time_point now_;
  std::chrono::milliseconds slept_{0};
};

}  // namespace quelvar::ui
