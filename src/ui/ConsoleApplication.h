#pragma once

#include <functional>

#include "ui/Application.h"
#include "ui/EventLoop.h"

namespace quelvar::ui {

// The application object of the console front end. It has no operator: a
// message box is not shown and the caller logs its text instead.
class ConsoleApplication : public Application {
 public:
  // REQUIRES: clock and loop outlive the application.
  ConsoleApplication(Clock& clock, EventLoop& loop) : clock_(clock), loop_(loop) {}

  Clock& Time() override { return clock_; }
  // Runs the work that is due once (timer ticks). A stop request is not
  // acted on here: every wait of a run looks at it and the run ends on its own.
  // On Windows it first dispatches the thread's pending Win32 messages, by
  // which COM servers living in this thread's apartment are called.
  void ProcessMessages() override;
  bool MessageBox(std::u16string_view) override { return false; }

 private:
  Clock& clock_;
  EventLoop& loop_;
};

}  // namespace quelvar::ui
