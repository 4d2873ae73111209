#pragma once

#include <string>
#include <vector>

#include "external/database/Session.h"

namespace quelvar::db::odbc {

// Owned by OdbcApi.h, which brings the driver manager's C headers: callers of
// the driver choice need neither.
class Handle;

// The names of the drivers registered with the driver manager (odbcinst.ini
// on unixODBC, the registry on Windows).
std::vector<std::u16string> InstalledDrivers(const Handle& environment);

// The SQL Server driver used when the settings name none: Microsoft's current
// driver where installed, else its predecessor, else the platform's fallback
// (FreeTDS on Linux, the "SQL Server" driver every Windows has).
std::u16string ChooseSqlServerDriver(const std::vector<std::u16string>& installed);

// The driver for the settings' "ado" strings: DriverODBC, or when empty the
// choice above among the installed drivers; empty for other protocols.
std::u16string DriverFor(const ConnectionSettings& settings);

}  // namespace quelvar::db::odbc
