#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quelvar::db {

// A parameter or column value: null, integer or text (UTF-16).
using Value = std::variant<std::monostate, std::int64_t, std::u16string>;

// Rows of a statement that yields a result, fully read. Column names as the
// driver reports them.
struct ResultSet {
  std::vector<std::u16string> columns;
  std::vector<std::vector<Value>> rows;
};

}  // namespace quelvar::db
