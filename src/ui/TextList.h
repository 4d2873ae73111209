#pragma once

#include <functional>
#include <string>

#include "common/TextList.h"

namespace quelvar::ui {

// The window models' line lists (Memo1, mmDigitais) are the common line
// list; the database layer uses the same type for statement texts.
using TextList = quelvar::TextList;

// A caption: the text of a label or a panel.
class Caption {
 public:
  using ChangeListener = std::function<void(const std::u16string& text)>;

  Caption() = default;
  explicit Caption(std::u16string initial) : text_(std::move(initial)) {}

  void Set(std::u16string text);
  const std::u16string& Get() const { return text_; }
  void OnChange(ChangeListener listener) { on_change_ = std::move(listener); }

 private:
  std::u16string text_;
  ChangeListener on_change_;
};

}  // namespace quelvar::ui
