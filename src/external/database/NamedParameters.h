#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvar::db {

// A statement whose `:name` parameters were turned into positional `?`
// markers, with the names in marker order (a name may repeat).
struct PositionalStatement {
  std::u16string sql;
  std::vector<std::u16string> names;
};

// Replaces every `:name` outside quoted text ('...', "...", [...]) and
// comments by `?`. A name starts with a letter or underscore and goes on with
// letters, digits and underscores; `::` is left alone.
PositionalStatement ToPositional(std::u16string_view sql);

}  // namespace quelvar::db
