#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::db {

// The system writes its statements once, in SQL Server's dialect. On SQLite
// (embedded, or behind an ODBC driver that reports SQLite) that small dialect
// is adapted here, as pure text, so every backend reads it the same way:
//
//   X.dbo.T                  -> X.T, and X is reported for attaching as the
//                               file X.db beside the main database
//   getdate()                -> the local date and time as text
//                               ("2026-12-12 15:04:05.123")
//   select top N ...         -> select ... limit N   (at the start of a statement)
//   exec NAME a, b, c        -> insert into NAME values (a, b, c)   (a view whose
//                               INSTEAD OF trigger does the procedure's work)
//
// Keywords are matched case-insensitively; quoted text ('...', "...", [...])
// and comments are never touched. Anything else passes unchanged, so what
// SQLite does not understand fails there with its own message.

struct SqliteStatement {
  std::u16string sql;
  // The X of every three-part name, in order of first use, each once (names
  // compare case-insensitively, as SQLite's schema names do).
  std::vector<std::u16string> databases;
};

SqliteStatement AdaptToSqlite(std::u16string_view sql);

// The file that holds database `name`: `name`.db in the folder of the main
// database file (as SQLite reports it). A main file without folder gives a
// relative name, as the main file itself is.
std::u16string AttachedDatabaseFile(std::u16string_view main_file, std::u16string_view name);

// ATTACH of an existing file under schema `name`. The file is opened as a URI
// with mode=rw, so a missing file fails instead of being created empty; this
// needs URI filenames enabled on the connection (SQLITE_OPEN_URI, or a build
// with SQLITE_USE_URI=1 as Debian's).
std::u16string AttachStatement(std::u16string_view file, std::u16string_view name);

// The settings every database of a connection gets, main and attached alike:
// WAL journal and synchronous=NORMAL. `schema` is "main" or an attached name.
std::vector<std::u16string> JournalPragmas(std::u16string_view schema);

// A read of `schema`'s catalogue: fails when its file is no database. Used in
// place of the journal settings where those cannot run (in a transaction).
std::u16string ProbeStatement(std::u16string_view schema);

// The message of a failed attach, in UTF-8, naming database and file in front
// of the driver's own message.
std::string AttachFailureMessage(std::u16string_view name, std::u16string_view file,
                                 std::string_view driver_message);

// The databases a connection has attached so far. SQLite's own schemas main
// and temp never need attaching.
class AttachedDatabases {
 public:
  // The names of `wanted` that still need an ATTACH, in the given order.
  std::vector<std::u16string> Missing(const std::vector<std::u16string>& wanted) const;
  void Add(std::u16string_view name);

  // A database attached inside a transaction, where its journal settings
  // cannot change: they are applied when the transaction ends.
  void AddAwaitingJournal(std::u16string_view name);
  std::vector<std::u16string> TakeAwaitingJournal();

 private:
  std::set<std::u16string> folded_;
  std::vector<std::u16string> awaiting_journal_;
};

}  // namespace quelvar::db
