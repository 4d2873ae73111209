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

BackendMaker Odbc() {
  BackendMaker maker{"odbc", OdbcSettings, quelvar::testing::UseTestOdbcDrivers};
  // The SQLite ODBC driver reports any file it cannot open in these words.
  maker.missing_file_message = "[SQLite]connect failed";
  maker.unconfigured_message = "Nenhum banco de dados configurado";
  // ODBC messages open with their SQLSTATE, which callers look for.
  maker.driver_lead_in = "[";
  return maker;
}

INSTANTIATE_TEST_SUITE_P(odbc, DatabaseBehaviour, ::testing::Values(Odbc()), BackendName);

}  // namespace
}  // namespace quelvar::db::testing
