/*
 * Pumps Win32 messages on the user-interface thread. Run blocks in GetMessageW until WM_QUIT
 * arrives. ProcessMessages drains what is pending without blocking, so long passes keep the
 * windows responsive.
 */
#include "ui/win32/Win32Application.h"

#include "common/WinApi.h"

namespace quelvar::ui::win32 {

void Win32Application::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      if (on_quit_) on_quit_();
      // No handler: keep the request for the outer loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Returns at once, so nothing queued after the quit is dispatched in this pass.
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool Win32Application::MessageBox(std::u16string_view text) {
  const std::u16string owned(text);
  MessageBoxW(main_window_, reinterpret_cast<const wchar_t*>(owned.c_str()),
              L"Comunica\u00e7\u00e3o Quelvar", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  return true;
}

int Win32Application::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace quelvar::ui::win32
