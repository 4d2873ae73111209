#include "external/database/DatabaseError.h"
#include "external/database/Session.h"

namespace quelvar::db {

// Replaced by the embedded backend.
std::unique_ptr<Session> OpenSqliteSession(const ConnectionSettings&) {
  throw DatabaseError("SQLite backend not available in this build");
}

}  // namespace quelvar::db
