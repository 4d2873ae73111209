#pragma once

#include <functional>
#include <string>

#include "ui/Application.h"
#include "ui/EventLoop.h"

struct HWND__;

namespace quelvar::ui::win32 {

// The application object of the Win32 front end: a message loop on the
// user-interface thread, the model timers driven by one Win32 timer, and a
// real modal message box.
class Win32Application : public Application {
 public:
  // REQUIRES: clock and loop outlive the application.
  Win32Application(Clock& clock, EventLoop& loop) : clock_(clock), loop_(loop) {}

  Clock& Time() override { return clock_; }
  // Dispatches every pending window message once (repaints, the timer, the
  // operator's clicks); a close request seen here ends the run.
  void ProcessMessages() override;
  // "Falha: ..." boxes: modal over the main window, one OK button.
  bool MessageBox(std::u16string_view text) override;

  // The window that owns message boxes and receives the timer.
  void SetMainWindow(HWND__* window) { main_window_ = window; }
  // Runs the message loop until the main window is closed; the model timers
  // are checked on every Win32 timer message.
  int Run();
  // Delivers due model timer ticks (called on WM_TIMER).
  void TimerMessage() { loop_.RunDue(); }

  // What to do when the operator closes the window during a pass.
  void OnQuit(std::function<void()> handler) { on_quit_ = std::move(handler); }

 private:
  Clock& clock_;
  EventLoop& loop_;
  HWND__* main_window_ = nullptr;
  std::function<void()> on_quit_;
};

}  // namespace quelvar::ui::win32
