#include "external/database/DatabaseError.h"
#include "external/database/Session.h"

namespace quelvar::db {

// The Windows edition ships without the embedded engine: its databases are
// reached through ODBC (Protocol "odbc" or "ado").
std::unique_ptr<Session> OpenSqliteSession(const ConnectionSettings&) {
  throw DatabaseError(
      "O protocolo sqlite não existe na edição Windows; use odbc ou ado (SQL Server)");
}

}  // namespace quelvar::db
