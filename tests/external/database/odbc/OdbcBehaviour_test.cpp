// The backend behaviour suite over ODBC: Debian's SQLite ODBC driver through
// the real driver manager, on the same database files as the embedded backend.

#include "external/database/BackendFixture.h"
#include "support/OdbcTestDrivers.h"

namespace quelvar::db::testing {
namespace {

ConnectionSettings OdbcSettings(const std::filesystem::path& file) {
  ConnectionSettings settings;
  settings.Protocol = u"odbc";
  if (!file.empty()) settings.Database = quelvar::testing::SqliteOdbcConnectionString(file);
  return settings;
}

INSTANTIATE_TEST_SUITE_P(odbc, DatabaseBehaviour,
                         ::testing::Values(BackendMaker{"odbc", OdbcSettings,
                                                        quelvar::testing::UseTestOdbcDrivers}),
                         BackendName);

}  // namespace
}  // namespace quelvar::db::testing
