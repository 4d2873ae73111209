#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quelvar::db {

// Text for a varchar column. A server that compares a varchar column with
// wide text converts the column, row by row, and cannot seek its index; text
// sent as varchar meets the column as it is. Parameters only.
struct VarcharText {
  std::u16string text;
  bool operator==(const VarcharText&) const = default;
};

// A parameter or column value: null, integer or text (UTF-16). Results never
// hold VarcharText.
using Value = std::variant<std::monostate, std::int64_t, std::u16string, VarcharText>;

// Rows of a statement that yields a result, fully read. Column names as the
// driver reports them.
struct ResultSet {
  std::vector<std::u16string> columns;
  std::vector<std::vector<Value>> rows;
};

// The text of a text value of either kind; nullptr for null and integers.
inline const std::u16string* TextIn(const Value& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) return text;
  if (const auto* varchar = std::get_if<VarcharText>(&value)) return &varchar->text;
  return nullptr;
}

}  // namespace quelvar::db
