#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "external/database/sqlite/SqliteHandles.h"

namespace quelvar::db::sqlite {

// Prepared statements by statement text, the least recently used dropped
// first. Collection runs the same insert and procedure call once per record,
// so preparing each only once per connection is most of their cost.
class StatementCache {
 public:
  explicit StatementCache(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  // The statement prepared for `text`, or nullptr.
  sqlite3_stmt* Find(const std::u16string& text);
  // Keeps `statement` for `text` and returns it.
  sqlite3_stmt* Add(const std::u16string& text, StatementHandle statement);
  size_t Size() const { return entries_.size(); }

 private:
  using Entry = std::pair<std::u16string, StatementHandle>;
  size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::u16string, std::list<Entry>::iterator> index_;
};

}  // namespace quelvar::db::sqlite
