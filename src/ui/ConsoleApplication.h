#pragma once

#include <functional>

#include "ui/Application.h"
#include "ui/EventLoop.h"

namespace quelvar::ui {

// The application object of the console front end. It has no operator: a
// message box is not shown and the caller logs its text instead.
class ConsoleApplication : public Application {
 public:
  // Called at a message-processing step once a stop was requested; it is
  // expected not to return (the run ends there, between two statements).
  using QuitHandler = std::function<void()>;

  // REQUIRES: clock and loop outlive the application.
  ConsoleApplication(Clock& clock, EventLoop& loop) : clock_(clock), loop_(loop) {}

  Clock& Time() override { return clock_; }
  // Runs the work that is due once (timer ticks), and ends the run here when
  // a stop was requested.
  void ProcessMessages() override;
  bool MessageBox(std::u16string_view) override { return false; }

  void OnQuit(QuitHandler handler) { on_quit_ = std::move(handler); }

 private:
  Clock& clock_;
  EventLoop& loop_;
  QuitHandler on_quit_;
};

}  // namespace quelvar::ui
