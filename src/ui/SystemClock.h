#pragma once

#include "ui/Application.h"

namespace quelvar::ui {

// Real time: the system clock and real sleeps.
class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point Now() override;
  void Sleep(std::chrono::milliseconds span) override;
};

}  // namespace quelvar::ui
