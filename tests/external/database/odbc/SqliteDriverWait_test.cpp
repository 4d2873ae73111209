/*
 * Checks how long the SQLite ODBC driver is allowed to wait, and how the connection string is
 * rewritten to carry a short driver timeout. SqliteWaitAskedFor reads a Timeout key in
 * milliseconds from the string. A nonzero statement limit caps that value.
 * kSqliteDriverDefaultWait is used when there is no readable timeout or the string does not parse.
 * WithShortSqliteWait swaps any timeout for one of 100.
 */
#include "external/database/odbc/SqliteDriverWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/Utf.h"

namespace quelvar::db::odbc {
namespace {

using namespace std::chrono_literals;

TEST(SqliteDriverWaitTest, TheWholeWaitIsTheStringsTimeoutCappedByTheStatementLimit) {
  struct Case {
    const char16_t* odbc;
    std::chrono::seconds statement_limit;
    std::chrono::milliseconds expected;
  };
  // A zero limit leaves the wait uncapped, so Timeout=250000 stays 250000 ms, while a 120 s limit
  // cuts it to 120 s. Keys match in any case and values are trimmed, so " 2500 " reads as 2500 ms.
  const Case cases[] = {
      {u"Driver=SQLite3;Database=a.db", 0s, kSqliteDriverDefaultWait},
      {u"Driver=SQLite3;Database=a.db", 60s, 60s},
      {u"Driver=SQLite3;timeout= 2500 ;Database=a.db", 60s, 2500ms},
      {u"Driver=SQLite3;Timeout=250000", 0s, 250000ms},
      {u"Driver=SQLite3;Timeout=250000", 120s, 120s},
      {u"Driver=SQLite3;Timeout=soon", 0s, kSqliteDriverDefaultWait},
      {u"Driver=SQLite3;Database={a;b.db", 0s, kSqliteDriverDefaultWait},  // does not parse
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SqliteWaitAskedFor(c.odbc, c.statement_limit), c.expected) << Utf16ToUtf8(c.odbc);
  }
}

TEST(SqliteDriverWaitTest, TheDriverIsGivenOneShortTimeoutInPlaceOfAnyOther) {
  // Both TIMEOUT=100000 and timeout=5 are dropped and Timeout=100; is appended. The braced
  // Database value keeps its semicolon, and the driver name is written back in braces.
  EXPECT_EQ(WithShortSqliteWait(u"Driver=SQLite3;TIMEOUT=100000;Database={a;b.db};timeout=5"),
            u"Driver={SQLite3};Database={a;b.db};Timeout=100;");
  EXPECT_EQ(WithShortSqliteWait(u"DSN=ponto"), u"DSN=ponto;Timeout=100;");
}

}  // namespace
}  // namespace quelvar::db::odbc
