#pragma once

#include <filesystem>
#include <string>

namespace quelvar::testing {

// Points the ODBC driver manager at a test-owned odbcinst.ini (ODBCSYSINI) and
// an empty odbc.ini (ODBCINI), so tests see the same drivers on every machine:
// "SQLite3" and "FreeTDS" by the full paths of Debian's libraries. Done once
// per process, before the first connection; child processes inherit it.
// Returns why the drivers cannot be used (empty when they can): the caller
// skips. A missing SQLite ODBC driver on Linux also fails the calling test,
// since the build installs it; on Windows these Debian drivers do not exist.
std::string UseTestOdbcDrivers();

// The ODBC connection string of an SQLite database file through "SQLite3".
std::u16string SqliteOdbcConnectionString(const std::filesystem::path& database);

}  // namespace quelvar::testing
