#pragma once

#include <chrono>
#include <string_view>

namespace quelvar::ui {

// The time source of the window layer. Everything that sleeps or reads the
// time goes through it, so tests run schedules and polls on virtual time.
// Shared by every worker of a pass (each worker's application hands out the
// main one's clock): Now and Sleep may be called from any thread at once, and
// every implementation must allow that (SystemClock keeps no state;
// VirtualClock locks).
class Clock {
 public:
  virtual ~Clock() = default;
  // The local wall-clock time, as the log line and the daily file name use it.
  virtual std::chrono::system_clock::time_point Now() = 0;
  // Blocks the calling thread (or advances virtual time) for the given span.
  virtual void Sleep(std::chrono::milliseconds span) = 0;
};

// What the application object of a window toolkit offers the system: pending
// message processing at the fixed points where the system allows it, sleeps,
// and the modal message box.
class Application {
 public:
  virtual ~Application() = default;
  virtual Clock& Time() = 0;
  // Lets pending window messages run once (repaints, timer events are not
  // delivered while a pass runs because the timer is off then).
  virtual void ProcessMessages() = 0;
  // Shows a modal box with one OK button and returns when it is dismissed.
  // Returns false when this front end has no operator to show it to; the
  // caller then writes the text to the activity log instead.
  virtual bool MessageBox(std::u16string_view text) = 0;
};

}  // namespace quelvar::ui
