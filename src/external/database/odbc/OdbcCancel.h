#pragma once

#include <chrono>

#include "external/database/odbc/OdbcApi.h"

namespace quelvar::db::odbc {

// How long a statement may go on running after a stop was requested before
// it is cancelled. Statements that end within it are never disturbed, so
// the work of a stopping run finishes normally wherever it can.
inline constexpr std::chrono::milliseconds kStopGrace{1000};

// Marks a statement as executing for as long as the object lives. While a
// stop is requested, a statement that has been executing for kStopGrace is
// cancelled (SQLCancel, from a watcher thread of this module): the driver
// ends it with an error, which reaches the caller as DatabaseError. A driver
// that cannot cancel what it is doing finishes on its own, within its own
// time limits (SQLite's driver waiting for a lock: see SqliteDriverWait.h).
//
// Thread contract: each object is made and destroyed on the thread that
// executes the statement; the watcher only calls SQLCancel on statements
// still marked, and the mark is removed under the same lock, so the handle is
// never cancelled after its execution has returned.
class ExecutingStatement {
 public:
  explicit ExecutingStatement(SQLHSTMT statement);
  ~ExecutingStatement();
  ExecutingStatement(const ExecutingStatement&) = delete;
  ExecutingStatement& operator=(const ExecutingStatement&) = delete;

 private:
  SQLHSTMT statement_;
};

}  // namespace quelvar::db::odbc
