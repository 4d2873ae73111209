#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quelvar {

// A list of text lines: the model of a multi-line text view or of a hidden
// memo, and the text of a database statement set line by line. A front end
// listens to render it; the system only reads and writes lines.
class TextList {
 public:
  using AddListener = std::function<void(const std::u16string& line)>;
  using ClearListener = std::function<void()>;

  TextList() = default;
  explicit TextList(std::vector<std::u16string> initial) : lines_(std::move(initial)) {}

  void Clear();
  void Add(std::u16string line);
  // Each line in turn, as Add.
  void AddLines(const std::vector<std::u16string>& lines);
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::u16string& operator[](size_t index) const { return lines_[index]; }
  const std::vector<std::u16string>& Lines() const { return lines_; }

  // The whole list as one text: every line followed by CR LF.
  std::u16string Text() const;

  void OnAdd(AddListener listener) { on_add_ = std::move(listener); }
  void OnClear(ClearListener listener) { on_clear_ = std::move(listener); }

 private:
  std::vector<std::u16string> lines_;
  AddListener on_add_;
  ClearListener on_clear_;
};

}  // namespace quelvar
