#include "external/database/DatabaseError.h"
#include "external/database/Session.h"

namespace quelvar::db {

// The ODBC backend is not built yet; a connection through it fails with a
// message that says so.
std::unique_ptr<Session> OpenOdbcSession(const ConnectionSettings&) {
  throw DatabaseError("ODBC backend not available in this build");
}

}  // namespace quelvar::db
