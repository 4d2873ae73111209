/*
 * Picks the ODBC driver for SQL Server connection strings. It lists the drivers registered with
 * the driver manager, then takes a preferred name among them or a platform fallback. DriverFor
 * opens its own ODBC 3 environment only when the settings name no driver and the protocol is
 * "ado".
 */
#include "external/database/odbc/OdbcDrivers.h"

#include <algorithm>

#include "external/database/odbc/OdbcApi.h"
#include "external/database/odbc/OdbcConnectionString.h"

namespace quelvar::db::odbc {

std::vector<std::u16string> InstalledDrivers(const Handle& environment) {
  std::vector<std::u16string> names;
  // The first call must start the listing; each later one continues it.
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT name_length = 0;
    SQLSMALLINT attributes_length = 0;
    const SQLRETURN rc = SQLDriversW(environment.get(), direction, name, 256, &name_length,
                                     attributes, 1024, &attributes_length);
    if (!SQL_SUCCEEDED(rc)) break;  // SQL_NO_DATA at the end; a failure lists what it had
    // name_length counts characters; 255 caps it at what the 256-unit buffer holds beside its
    // terminator when a name is truncated.
    names.emplace_back(reinterpret_cast<const char16_t*>(name),
                       std::min<size_t>(static_cast<size_t>(name_length), 255));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

std::u16string ChooseSqlServerDriver(const std::vector<std::u16string>& installed) {
  // Order sets preference: with both installed, 18 wins.
  for (std::u16string_view preferred :
       {u"ODBC Driver 18 for SQL Server", u"ODBC Driver 17 for SQL Server"}) {
    if (std::any_of(installed.begin(), installed.end(),
                    [&](const std::u16string& name) { return SameKeyword(name, preferred); })) {
      return std::u16string(preferred);
    }
  }
#ifdef _WIN32
  return u"SQL Server";
#else
  return u"FreeTDS";
#endif
}

std::u16string DriverFor(const ConnectionSettings& settings) {
  if (!settings.DriverODBC.empty()) return settings.DriverODBC;
  if (!SameKeyword(settings.Protocol, u"ado")) return {};  // only "ado" strings need one
  Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // The ODBC version must be set before the environment is used.
  Check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        environment, "SQLSetEnvAttr");
  return ChooseSqlServerDriver(InstalledDrivers(environment));
}

}  // namespace quelvar::db::odbc
