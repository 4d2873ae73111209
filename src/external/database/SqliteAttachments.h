#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "external/database/SqliteDialect.h"

namespace quelvar::db {

// The databases of three-part names on one SQLite connection, whichever
// backend reaches it: each is attached on its first use as the file beside
// the main one, and gets the same journal settings as the main database.
// Belongs to the session that owns the connection.
class SqliteAttachments {
 public:
  // `run` executes one statement of our own on the connection and throws
  // DatabaseError on failure; `main_file` tells the main database's file.
  SqliteAttachments(std::function<void(const std::u16string&)> run,
                    std::function<std::u16string()> main_file);

  // Attaches the databases of `databases` not attached yet. One that cannot
  // be opened is left out and tried again by the next statement that names it.
  void Attach(const std::vector<std::u16string>& databases, bool in_transaction);

  // The journal settings of databases attached inside the transaction that
  // just ended. One that fails keeps SQLite's own journal, which is as safe.
  void SettleJournals() noexcept;

  void ApplyJournalPragmas(std::u16string_view schema);

 private:
  void DetachQuietly(std::u16string_view name);

  std::function<void(const std::u16string&)> run_;
  std::function<std::u16string()> main_file_;
  AttachedDatabases attached_;
};

}  // namespace quelvar::db
