#include "ui/TextList.h"

namespace quelvar::ui {

void TextList::Clear() {
  lines_.clear();
  if (on_clear_) on_clear_();
}

void TextList::Add(std::u16string line) {
  lines_.push_back(std::move(line));
  if (on_add_) on_add_(lines_.back());
}

std::u16string TextList::Text() const {
  std::u16string text;
  for (const auto& line : lines_) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

void Caption::Set(std::u16string text) {
  text_ = std::move(text);
  if (on_change_) on_change_(text_);
}

}  // namespace quelvar::ui
