#pragma once

#include <filesystem>

#include "common/Utf.h"
#include "external/database/BackendFixture.h"
#include "support/OdbcTestDrivers.h"

namespace quelvar::db::testing {

// Both backends on SQLite database files, for any suite that wants to know a
// statement runs unchanged on each of them.

inline ConnectionSettings SqliteSettings(const std::filesystem::path& file) {
  ConnectionSettings settings;
  settings.Protocol = u"SQLite";
  settings.Database = file.empty() ? std::u16string() : U16(file.string());
  return settings;
}

inline ConnectionSettings OdbcSettings(const std::filesystem::path& file) {
  ConnectionSettings settings;
  settings.Protocol = u"odbc";
  if (!file.empty()) settings.Database = quelvar::testing::SqliteOdbcConnectionString(file);
  return settings;
}

inline BackendMaker SqliteMaker() {
  return BackendMaker{"sqlite", SqliteSettings};
}

// Debian's SQLite ODBC driver through the real driver manager.
inline BackendMaker OdbcMaker() {
  BackendMaker maker{"odbc", OdbcSettings, quelvar::testing::UseTestOdbcDrivers};
  // The SQLite ODBC driver reports any file it cannot open in these words.
  maker.missing_file_message = "[SQLite]connect failed";
  maker.unconfigured_message = "Nenhum banco de dados configurado";
  // ODBC messages open with their SQLSTATE, which callers look for.
  maker.driver_lead_in = "[";
  return maker;
}

}  // namespace quelvar::db::testing
