#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "common/StopRequest.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"
#include "external/database/odbc/OdbcDrivers.h"
#include "support/OdbcTestDrivers.h"
#include "support/TempDir.h"

namespace quelvar::db {
namespace {

// "Comunicação Relógio ÁÉÍÓÚ ç" from explicit code units, so the test does
// not depend on how this file is encoded.
const std::u16string kAccented =
    u"Comunica\u00E7\u00E3o Rel\u00F3gio \u00C1\u00C9\u00CD\u00D3\u00DA \u00E7";

std::u16string Single(Query& query, const char16_t* column = u"v") {
  EXPECT_FALSE(query.Eof());
  return query.FieldByName(column).AsString();
}

// The backend over Debian's SQLite ODBC driver, through the real driver manager.
class OdbcSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string reason = testing::UseTestOdbcDrivers();
    if (!reason.empty()) GTEST_SKIP() << reason;
    std::ofstream{dir_.Path() / "app.db"};  // an empty file is an empty database
    connection_.Settings.Protocol = u"odbc";
    connection_.Settings.Database = testing::SqliteOdbcConnectionString(dir_.Path() / "app.db");
  }

  void Exec(const std::u16string& sql) {
    Query query(connection_);
    query.SQL.Add(sql);
    query.ExecSQL();
  }

  std::u16string RowsInT() {
    Query query(connection_);
    query.SQL.Add(u"select count(*) as v from t");
    query.Open();
    return Single(query);
  }

  testing::TempDir dir_;
  Connection connection_;
};

TEST_F(OdbcSessionTest, AccentedTextRoundTripsInLiteralsAndParametersWhateverTheLocale) {
  // Every program starts in the "C" locale; the backend must cope without
  // the caller adopting a UTF-8 one.
  std::setlocale(LC_ALL, "C");
  connection_.Connect();
  Exec(u"create table t (n integer, v text)");
  Exec(u"insert into t values (1, '" + kAccented + u"')");
  Query insert(connection_);
  insert.SQL.Add(u"insert into t values (2, :v)");
  insert.ParamText(u"v", kAccented);
  insert.ExecSQL();

  Query query(connection_);
  query.SQL.Add(u"select n, v, length(v) as len from t where v = '" + kAccented + u"' order by n");
  query.Open();
  ASSERT_EQ(query.RecordCount(), 2u) << "the literal did not match what was stored";
  for (; !query.Eof(); query.Next()) {
    EXPECT_EQ(Single(query), kAccented);
    EXPECT_EQ(query.FieldByName(u"len").AsInteger(), static_cast<std::int64_t>(kAccented.size()));
  }
  // Numbers keep being formatted as before: only the character type changed.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(OdbcSessionTest, LongValuesAreReadInPiecesAndUnsetParametersAreNull) {
  connection_.Connect();
  Query query(connection_);
  query.SQL.Add(u"select :long as long, :unset as unset");
  // Longer than one read buffer, with accents across the piece boundaries.
  std::u16string long_text;
  while (long_text.size() < 5000) long_text += kAccented;
  query.ParamText(u"long", long_text);
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName(u"long").AsString(), long_text);
  EXPECT_TRUE(query.FieldByName(u"unset").IsNull());
}

TEST_F(OdbcSessionTest, StatementsCommitOnTheirOwnAndUpdatesOfNoRowSucceed) {
  connection_.Connect();
  Exec(u"create table t (n integer)");
  Exec(u"insert into t values (1)");
  Exec(u"update t set n = 2 where n = 99");  // the driver answers "no data"
  connection_.Disconnect();
  connection_.Connect();
  EXPECT_EQ(RowsInT(), u"1");
}

TEST_F(OdbcSessionTest, FailureMessagesStartWithTheSqlstate) {
  connection_.Connect();
  try {
    Exec(u"select * from tabela_inexistente");
    FAIL() << "no error";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(std::regex_search(error.what(), std::regex(R"(^\[[0-9A-Z]{5}\] )")))
        << error.what();
  }
}

// A stop request cuts short a statement that keeps running past the grace
// (here one the SQLite driver can interrupt: it computes for minutes), and
// leaves statements that end quickly alone, also during the stop. In a child
// process of its own, since the request holds for the whole process.
TEST_F(OdbcSessionTest, AStopCutsShortAStatementThatKeepsRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [this] {
    using namespace std::chrono_literals;
    connection_.Connect();
    std::thread stopper([] {
      std::this_thread::sleep_for(300ms);
      RequestStop(15);
    });
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    try {
      Query endless(connection_);
      endless.SQL.Add(
          u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 500000000) "
          u"select count(*) as v from c");
      endless.Open();
      outcome = "not cut short";
    } catch (const DatabaseError& error) {
      outcome = error.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    Query quick(connection_);
    quick.SQL.Add(u"select 7 as v");
    quick.Open();
    const bool ok = outcome.find("interrupted") != std::string::npos && took >= 1s && took < 4s &&
                    Single(quick) == u"7";
    std::fprintf(stderr, "%s after %.2f s\n", outcome.c_str(),
                 std::chrono::duration<double>(took).count());
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "interrupted");
}

// Another program's write lock on the database: the driver waits for it in
// a loop of its own that SQLCancel does not end, so the backend keeps each of
// the driver's waits short and repeats it.
class OdbcLockWaitTest : public OdbcSessionTest {
 protected:
  void SetUp() override {
    OdbcSessionTest::SetUp();
    if (IsSkipped()) return;
    connection_.Connect();
    Exec(u"create table t (n integer)");
    connection_.Disconnect();
    other_.Settings.Protocol = u"sqlite";
    other_.Settings.Database = Utf8ToUtf16((dir_.Path() / "app.db").string());
    other_.Connect();
    other_.StartTransaction();  // takes the write lock and keeps it
  }

  // Connects asking the driver for a wait of `timeout_ms` in all.
  void ConnectWaiting(int timeout_ms) {
    connection_.Settings.Database += u"Timeout=" + ToU16(static_cast<long long>(timeout_ms)) + u";";
    connection_.Connect();
  }

  // Runs an insert, and tells how long it took and how it ended.
  std::pair<std::chrono::steady_clock::duration, std::string> TimedInsert() {
    const auto start = std::chrono::steady_clock::now();
    std::string outcome = "stored";
    try {
      Exec(u"insert into t values (1)");
    } catch (const DatabaseError& error) {
      outcome = error.what();
    }
    return {std::chrono::steady_clock::now() - start, outcome};
  }

  Connection other_;
};

TEST_F(OdbcLockWaitTest, AStatementWaitsForALockAsLongAsTheConnectionStringAsksAndNoLonger) {
  using namespace std::chrono_literals;
  ConnectWaiting(700);
  const auto [refused_after, refused] = TimedInsert();
  EXPECT_NE(refused.find("locked"), std::string::npos) << refused;
  EXPECT_GE(refused_after, 700ms);
  EXPECT_LT(refused_after, 2s);

  // A lock released while the statement waits: it goes on, and commits,
  // although the release came after several of the driver's short waits.
  std::thread release([this] {
    std::this_thread::sleep_for(800ms);
    other_.Rollback();
  });
  connection_.Disconnect();
  connection_.Settings.Database = testing::SqliteOdbcConnectionString(dir_.Path() / "app.db");
  ConnectWaiting(30000);
  connection_.StartTransaction();
  const auto [stored_after, stored] = TimedInsert();
  release.join();
  EXPECT_EQ(stored, "stored");
  EXPECT_GE(stored_after, 700ms);
  connection_.Commit();
  EXPECT_EQ(RowsInT(), u"1");
}

// A stop ends the wait within a short driver wait, however long the
// connection string lets it wait. In a child process of its own, since the
// request holds for the whole process.
TEST_F(OdbcLockWaitTest, AStopEndsAWaitForAnotherProgramsLock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [this] {
    using namespace std::chrono_literals;
    ConnectWaiting(60000);
    std::thread stopper([] {
      std::this_thread::sleep_for(500ms);
      RequestStop(15);
    });
    const auto [took, outcome] = TimedInsert();
    stopper.join();
    const bool ok = outcome.find("locked") != std::string::npos && took >= 500ms && took < 1200ms;
    std::fprintf(stderr, "%s after %.2f s\n", outcome.c_str(),
                 std::chrono::duration<double>(took).count());
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "locked");
}

TEST_F(OdbcSessionTest, ReportsTheDbms) {
  connection_.Connect();
  EXPECT_TRUE(Utf16ToUtf8(connection_.Current().DbmsDescription()).starts_with("SQLite 3."))
      << Utf16ToUtf8(connection_.Current().DbmsDescription());
}

TEST_F(OdbcSessionTest, ConnectionFailuresCarryTheDriverManagersMessage) {
  struct Case {
    const char16_t* protocol;
    const char16_t* database;
    const char* expected;
  };
  const Case cases[] = {
      {u"odbc", u"Driver=NoSuchDriver;Database=x",
       "[01000] [unixODBC][Driver Manager]Can't open lib 'NoSuchDriver'"},
      {u"odbc", u"DSN=NoSuchDsn", "[IM002]"},
      {u"odbc", u"", "Nenhum banco de dados configurado"},
      {u"ado", u"  ", "Nenhum banco de dados configurado"},
      {u"ado", u"Provider=Microsoft.Jet.OLEDB.4.0", "Provedor OLE DB não suportado"},
  };
  for (const auto& c : cases) {
    Connection connection;
    connection.Settings.Protocol = c.protocol;
    connection.Settings.Database = c.database;
    try {
      connection.Connect();
      ADD_FAILURE() << "connected: " << Utf16ToUtf8(c.database);
    } catch (const DatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
    EXPECT_FALSE(connection.Connected());
  }
}

TEST_F(OdbcSessionTest, OleDbStringsGetAnInstalledDriverUnlessOneIsNamed) {
  // The test's own registration holds SQLite3 and FreeTDS, no Microsoft driver.
  ConnectionSettings settings;
  settings.Protocol = u"ado";
  EXPECT_EQ(odbc::DriverFor(settings), u"FreeTDS");
  settings.DriverODBC = u"SQLite3";
  EXPECT_EQ(odbc::DriverFor(settings), u"SQLite3");
  settings.Protocol = u"odbc";
  settings.DriverODBC.clear();
  EXPECT_EQ(odbc::DriverFor(settings), u"");
}

// Against a real SQL Server, when one is given.
class SqlServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* text = std::getenv("QUELVAR_TEST_MSSQL");
    if (text == nullptr || *text == '\0') {
      GTEST_SKIP() << "no SQL Server: set QUELVAR_TEST_MSSQL to an ODBC connection string "
                      "(see docs/sql-server.md)";
    }
    connection_.Settings.Protocol = u"odbc";
    connection_.Settings.Database = Utf8ToUtf16(text);
  }
  Connection connection_;
};

TEST_F(SqlServerTest, RoundTripsTextIntegersAndNullsInTheServersDialect) {
  connection_.Connect();
  EXPECT_NE(Utf16ToUtf8(connection_.Current().DbmsDescription()).find("SQL Server"),
            std::string::npos);
  Query query(connection_);
  query.SQL.Add(u"select top 1 N'" + kAccented + u"' as lit, :p as par, :i + 1 as i,");
  query.SQL.Add(u"  cast(null as int) as n, getdate() as agora");
  query.ParamText(u"p", kAccented);
  query.ParamInteger(u"i", 41);
  query.Open();
  EXPECT_EQ(query.FieldByName(u"lit").AsString(), kAccented);
  EXPECT_EQ(query.FieldByName(u"par").AsString(), kAccented);
  EXPECT_EQ(query.FieldByName(u"i").AsInteger(), 42);
  EXPECT_EQ(query.FieldByName(u"n").AsInteger(), 0);
  EXPECT_FALSE(query.FieldByName(u"agora").AsString().empty());
}

TEST_F(SqlServerTest, ErrorRaisedAfterARowCountInAProcedureIsReported) {
  connection_.Connect();
  Query query(connection_);
  query.SQL.Add(
      u"declare @t table (n int); insert into @t values (1); raiserror('falhou aqui', 16, 1)");
  try {
    query.ExecSQL();
    FAIL() << "the error behind the row count was lost";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("falhou aqui"), std::string::npos) << error.what();
  }
}

TEST_F(SqlServerTest, ApplicationLockExcludesOtherSessionsAndGoesWithItsOwner) {
  connection_.Connect();
  Connection other;
  other.Settings = connection_.Settings;
  other.Connect();
  auto held = connection_.TryLock(u"quelvar_teste", u"tbafd_1");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(other.TryLock(u"quelvar_teste", u"tbafd_1"), nullptr);
  EXPECT_NE(other.TryLock(u"quelvar_teste", u"tbafd_2"), nullptr);
  held.reset();
  auto taken = other.TryLock(u"quelvar_teste", u"tbafd_1");
  ASSERT_NE(taken, nullptr);
  // The server releases a session's locks when the session ends, also for a
  // lock object that outlives its connection.
  other.Disconnect();
  EXPECT_NE(connection_.TryLock(u"quelvar_teste", u"tbafd_1"), nullptr);
  taken.reset();
}

// With XACT_ABORT any error dooms the transaction: whether the commit then
// fails (and the caller rolls back) or finds nothing left, nothing is stored.
TEST_F(SqlServerTest, ADoomedTransactionStoresNothing) {
  connection_.Connect();
  Query setup(connection_);
  setup.SQL.Add(u"create table #t (n int primary key)");
  setup.ExecSQL();
  Query on(connection_);
  on.SQL.Add(u"set xact_abort on");
  on.ExecSQL();
  connection_.StartTransaction();
  Query insert(connection_);
  insert.SQL.Add(u"insert into #t values (1)");
  insert.ExecSQL();
  EXPECT_THROW(insert.ExecSQL(), DatabaseError);
  try {
    connection_.Commit();
  } catch (const DatabaseError&) {
    connection_.Rollback();
  }
  EXPECT_FALSE(connection_.Current().InTransaction());
  Query count(connection_);
  count.SQL.Add(u"select count(*) as n from #t");
  count.Open();
  EXPECT_EQ(count.FieldByName(u"n").AsInteger(), 0);
}

}  // namespace
}  // namespace quelvar::db
