/*
 * The text is stored before the listener runs, so a Get inside the listener already sees the new
 * value.
 */
#include "ui/TextList.h"

namespace quelvar::ui {

void Caption::Set(std::u16string text) {
  text_ = std::move(text);
  if (on_change_) on_change_(text_);
}

}  // namespace quelvar::ui
