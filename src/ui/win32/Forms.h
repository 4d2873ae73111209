#pragma once

// Win32 renderings of the window models: the main window and the small
// clock window. Each form follows its model (captions, lines, position,
// visibility, forced repaints); the models stay the only state.

#include <string>

#include "ui/TextList.h"
#include "ui/Window.h"
#include "ui/win32/Win32Application.h"

struct HWND__;
struct HFONT__;

namespace quelvar::ui::win32 {

// Registers the window classes once per process.
void RegisterFormClasses();

// The main window: caption and client size from the model, group box
// "Histórico de comunicação" holding the read-only log view with its vertical
// scroll bar, and the 28-pixel status panel along the bottom. The operator
// may resize it: the log view grows with it. Closing it ends the message
// loop. It also carries the Win32 timer that drives the model
// timers.
class MainForm {
 public:
  // REQUIRES: model, log, status and app outlive the form.
  MainForm(Window& model, TextList& log, Caption& status, Win32Application& app);
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  HWND__* Handle() const { return window_; }

 private:
  friend struct FormProcedures;
  void Follow(const Window& model);
  void AppendLine(const std::u16string& line);
  // Places the children for a client area of this size.
  void Layout(int width, int height);

  Win32Application& app_;
  HWND__* window_ = nullptr;
  HWND__* group_ = nullptr;
  HWND__* memo_ = nullptr;
  HWND__* panel_ = nullptr;
  HFONT__* tahoma_ = nullptr;
  HFONT__* memo_font_ = nullptr;
  int repaints_seen_ = 0;
  bool memo_empty_ = true;
};

// The clock window: no border, on top of all others, white, the bold title
// "Relógio Quel Var" and the progress label. Created for a clock-window model
// and destroyed with it.
class ClockForm {
 public:
  // Renders `model` until the model is destroyed; the form then frees itself.
  static void Attach(Window& model, Caption& status);

 private:
  friend struct FormProcedures;
  ClockForm(Window& model, Caption& status);
  ~ClockForm();
  void Follow(const Window& model);

  HWND__* window_ = nullptr;
  HWND__* status_ = nullptr;
  HFONT__* title_font_ = nullptr;
  HFONT__* status_font_ = nullptr;
  int repaints_seen_ = 0;
};

}  // namespace quelvar::ui::win32
