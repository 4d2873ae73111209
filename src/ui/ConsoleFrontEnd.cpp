/*
 * Hooks a line list and a caption to the console stream.
 */
#include "ui/ConsoleFrontEnd.h"

#include "common/Utf.h"

namespace quelvar::ui {

void ConsoleFrontEnd::AttachLog(TextList& log) {
  log.OnAdd([this](const std::u16string& line) { out_ << Utf16ToUtf8(line) << std::endl; });
}

// A caption keeps one listener, so this replaces any listener set before it.
void ConsoleFrontEnd::AttachStatus(Caption& status) {
  status.OnChange(
      [this](const std::u16string& text) { out_ << "status: " << Utf16ToUtf8(text) << std::endl; });
}

}  // namespace quelvar::ui
