/*
 * Keeps lines in a vector and reports each Add and Clear to the optional listeners, so a front end
 * can mirror the list.
 */
#include "common/TextList.h"

namespace quelvar {

void TextList::Clear() {
  lines_.clear();
  if (on_clear_) on_clear_();
}

void TextList::Add(std::u16string line) {
  lines_.push_back(std::move(line));
  // The listener sees the stored line, not the moved-from argument.
  if (on_add_) on_add_(lines_.back());
}

void TextList::AddLines(const std::vector<std::u16string>& lines) {
  for (const auto& line : lines) Add(line);
}

std::u16string TextList::Text() const {
  std::u16string text;
  for (const auto& line : lines_) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

}  // namespace quelvar
