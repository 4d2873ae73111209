#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "external/database/Session.h"

namespace quelvar::db {

// One keyword=value pair of a connection string, as written (keyword case kept).
using ConnectionAttribute = std::pair<std::u16string, std::u16string>;

// Splits an OLE DB connection string: pairs separated by ';', blanks around
// keywords and values dropped, a value in "..." or '...' taken literally (the
// quote doubled inside stands for itself), so a quoted value may hold ';'.
// Throws DatabaseError on an unterminated quote or a pair without '='.
std::vector<ConnectionAttribute> ParseOleDbConnectionString(std::u16string_view text);

// Splits an ODBC connection string: like the above, but a value is quoted with
// {...} and '}}' stands for '}'.
std::vector<ConnectionAttribute> ParseOdbcConnectionString(std::u16string_view text);

// Writes pairs as an ODBC connection string, putting a value in braces when it
// holds a character with meaning there (';', '{', '}', '=', blanks at its ends).
std::u16string FormatOdbcConnectionString(const std::vector<ConnectionAttribute>& attributes);

// Translates an OLE DB connection string for SQL Server into an ODBC one for
// the driver named `driver` (Provider becomes Driver, Data Source Server,
// Initial Catalog Database, User ID UID, Password PWD, Integrated Security
// Trusted_Connection). Keywords that only mean something to OLE DB are dropped;
// unknown ones are kept for the driver. A provider that is not a SQL Server
// one throws DatabaseError, except MSDASQL, whose DSN or Extended Properties
// already name an ODBC data source.
std::u16string OleDbToOdbc(std::u16string_view oledb, std::u16string_view driver);

// The ODBC connection string of the settings: for "ado" the translated OLE DB
// string, for "odbc" Database as it stands; then User and Password, when set,
// replace UID and PWD, and HostName becomes SERVER when the string names no
// server or data source. `driver` is used for "ado" only.
std::u16string OdbcConnectionStringOf(const ConnectionSettings& settings,
                                      std::u16string_view driver);

// The connection string with the value of PWD replaced by "****", for showing.
// A string that does not parse is shown as "(cadeia de conexão inválida)".
std::u16string MaskPassword(std::u16string_view odbc);

// True for keywords compared as ODBC and OLE DB do: ignoring case.
bool SameKeyword(std::u16string_view a, std::u16string_view b);

}  // namespace quelvar::db
