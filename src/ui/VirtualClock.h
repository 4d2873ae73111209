#pragma once

#include <chrono>
#include "common/Mutex.h"
#include "ui/Application.h"

namespace quelvar::ui {

// Time that moves only when someone sleeps or advances it: schedules and
// polls run in tests without waiting. Safe to use from several threads (each
// sleep moves the one shared time on).
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(
      std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{} +
                                                    std::chrono::hours(24 * 365 * 50))
      : now_(start) {}

  std::chrono::system_clock::time_point Now() override {
    MutexLock trava(mutex_);
    return now_;
  }
  void Sleep(std::chrono::milliseconds span) override {
    MutexLock trava(mutex_);
    now_ += span;
    slept_ += span;
  }
  void Advance(std::chrono::milliseconds span) {
    MutexLock trava(mutex_);
    now_ += span;
  }
  // The total of all sleeps, to check how long an operation would have waited.
  std::chrono::milliseconds Slept() const {
    MutexLock trava(mutex_);
    return slept_;
  }

 private:
  mutable Mutex mutex_;
  std::chrono::system_clock::time_point now_ GUARDED_BY(mutex_);
  std::chrono::milliseconds slept_ GUARDED_BY(mutex_) = std::chrono::milliseconds(0);
};

}  // namespace quelvar::ui
