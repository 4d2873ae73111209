#include "external/database/sqlite/SqliteHandles.h"

#include <sqlite3.h>

#include "external/database/DatabaseError.h"

namespace quelvar::db::sqlite {

void CloseDatabase::operator()(sqlite3* db) const noexcept {
  // close_v2 defers the close until the last statement is finalized, so the
  // order in which owners die cannot leak the connection.
  sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const noexcept {
  // finalize repeats the statement's last error, which was reported already.
  sqlite3_finalize(statement);
}

void ThrowLastError(sqlite3* db) {
  throw DatabaseError(kSqliteLeadIn + std::string(sqlite3_errmsg(db)));
}

}  // namespace quelvar::db::sqlite
