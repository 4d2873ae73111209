#include "ui/ConsoleApplication.h"

#include "ui/StopRequest.h"

namespace quelvar::ui {

void ConsoleApplication::ProcessMessages() {
  if (StopRequested() && on_quit_) on_quit_();
  loop_.RunDue();
}

}  // namespace quelvar::ui
