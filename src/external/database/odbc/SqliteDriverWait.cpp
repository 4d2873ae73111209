/*
 * Shortens the SQLite ODBC driver's own lock wait so that RetryWhileLocked can repeat it in short
 * steps and a stop request can end the repetition. WithShortSqliteWait rewrites the connection
 * string before connecting. SqliteWaitAskedFor reads the original string to bound the retries in
 * total. DriverWaitRanOut recognizes an attempt that used up one whole short wait.
 */
#include "external/database/odbc/SqliteDriverWait.h"

#include <algorithm>
#include <vector>

#include "common/StopRequest.h"
#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/odbc/OdbcConnectionString.h"

namespace quelvar::db::odbc {
namespace {

// SQLite's code for a lock held elsewhere, which the driver passes on as
// the native error.
constexpr SQLINTEGER kSqliteBusy = 5;

}  // namespace

std::u16string WithShortSqliteWait(std::u16string_view odbc) {
  std::vector<ConnectionAttribute> attributes = ParseOdbcConnectionString(odbc);
  // Drivers take a keyword's first occurrence, so none may stay behind.
  std::erase_if(attributes,
                [](const ConnectionAttribute& a) { return SameKeyword(a.first, u"Timeout"); });
  // Because every Timeout was erased above, the string ends up with exactly one, of 100 ms.
  attributes.emplace_back(u"Timeout", ToU16(static_cast<long long>(kSqliteDriverWait.count())));
  return FormatOdbcConnectionString(attributes);
}

std::chrono::milliseconds SqliteWaitAskedFor(std::u16string_view odbc,
                                             std::chrono::seconds statement_limit) {
  std::chrono::milliseconds asked = kSqliteDriverDefaultWait;
  try {
    for (const auto& [keyword, value] : ParseOdbcConnectionString(odbc)) {
      if (!SameKeyword(keyword, u"Timeout")) continue;
      std::int64_t ms = 0;
      // Twelve digits at most keeps the value within int64. For example, "2500" gives 2500 ms,
      // while "2.5" keeps the default.
      bool digits = !value.empty() && value.size() <= 12;
      for (char16_t c : value) {
        if (c < u'0' || c > u'9') digits = false;
        if (digits) ms = ms * 10 + (c - u'0');
      }
      if (digits) asked = std::chrono::milliseconds(ms);
      // Only the first Timeout counts, as it does for the drivers.
      break;
    }
  } catch (const DatabaseError&) {
    // The connection itself reports a string that does not parse.
  }
  // For example, Timeout=60000 with a limit of 30 s gives 30000 ms; a limit of zero leaves the
  // wait uncapped.
  if (statement_limit.count() > 0)
    asked = std::min<std::chrono::milliseconds>(asked, statement_limit);
  return asked;
}

bool DriverWaitRanOut(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle,
                      std::chrono::steady_clock::duration took) {
  // A failure that came sooner than one short wait cannot be that wait running out.
  if (rc != SQL_ERROR || took < kSqliteDriverWait) return false;
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  const SQLRETURN diag = SQLGetDiagRecW(type, handle, 1, state, &native, nullptr, 0, &length);
  // Only the first diagnostic record is read; a failed read counts as no run-out.
  return SQL_SUCCEEDED(diag) && native == kSqliteBusy;
}

bool MayWaitLonger() {
  return !StopRequested();
}

}  // namespace quelvar::db::odbc
