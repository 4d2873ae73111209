#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace quelvar::db {

// Prepared statements by statement text, the least recently used dropped
// first. Collection runs the same insert and procedure call once per record,
// so preparing each only once per connection is most of their cost.
// `Statement` is the owner of one prepared statement of a backend.
template <typename Statement>
class StatementCache {
 public:
  explicit StatementCache(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  // The statement prepared for `text`, or nullptr.
  Statement* Find(const std::u16string& text) {
    const auto found = index_.find(text);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->second;
  }

  // Keeps `statement` for `text` and returns it.
  Statement& Add(const std::u16string& text, Statement statement) {
    Remove(text);
    entries_.emplace_front(text, std::move(statement));
    index_[text] = entries_.begin();
    while (entries_.size() > capacity_) {
      index_.erase(entries_.back().first);
      entries_.pop_back();
    }
    return entries_.front().second;
  }

  // Forgets the statement of `text`, if kept.
  void Remove(const std::u16string& text) {
    if (const auto found = index_.find(text); found != index_.end()) {
      entries_.erase(found->second);
      index_.erase(found);
    }
  }

  size_t Size() const { return entries_.size(); }

 private:
  using Entry = std::pair<std::u16string, Statement>;
  size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::u16string, typename std::list<Entry>::iterator> index_;
};

}  // namespace quelvar::db
