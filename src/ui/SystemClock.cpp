/*
 * Real time, read from the system clock and spent in thread sleeps.
 */
#include "ui/SystemClock.h"

#include <thread>

namespace quelvar::ui {

std::chrono::system_clock::time_point SystemClock::Now() {
  return std::chrono::system_clock::now();
}

void SystemClock::Sleep(std::chrono::milliseconds span) {
  // Zero or negative spans return at once instead of reaching sleep_for.
  if (span.count() > 0) std::this_thread::sleep_for(span);
}

}  // namespace quelvar::ui
