/*
 * Keeps prepared statements in a list ordered by last use, with a hash map from text to list
 * position, so lookup and reordering need no scan. List iterators stay valid across splice.
 */
#include "external/database/sqlite/StatementCache.h"

namespace quelvar::db::sqlite {

sqlite3_stmt* StatementCache::Find(const std::u16string& text) {
  const auto found = index_.find(text);
  if (found == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->second.get();
}

sqlite3_stmt* StatementCache::Add(const std::u16string& text, StatementHandle statement) {
  if (const auto found = index_.find(text); found != index_.end()) {
    entries_.erase(found->second);
    index_.erase(found);
  }
  entries_.emplace_front(text, std::move(statement));
  index_[text] = entries_.begin();
  // Dropping the back entry finalizes the least recently used statement through its handle.
  while (entries_.size() > capacity_) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  return entries_.front().second.get();
}

}  // namespace quelvar::db::sqlite
