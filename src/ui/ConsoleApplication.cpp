#include "ui/ConsoleApplication.h"

#ifdef _WIN32
#include "common/WinApi.h"
#endif

namespace quelvar::ui {

void ConsoleApplication::ProcessMessages() {
#ifdef _WIN32
  // COM servers that live in this thread's apartment answer the workers'
  // calls through window messages; without a window of our own, those are
  // the only messages this thread gets.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
#endif
  loop_.RunDue();
}

}  // namespace quelvar::ui
