// The backend behaviour suite over ODBC: Debian's SQLite ODBC driver through
// the real driver manager, on the same database files as the embedded backend.

#include "external/database/Backends.h"

namespace quelvar::db::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(odbc, DatabaseBehaviour, ::testing::Values(OdbcMaker()), BackendName);

}  // namespace
}  // namespace quelvar::db::testing
