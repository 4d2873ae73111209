#include "ui/ConsoleApplication.h"

namespace quelvar::ui {

void ConsoleApplication::ProcessMessages() {
  loop_.RunDue();
}

}  // namespace quelvar::ui
