// The embedded backend: the behaviour suite, and what only SQLite itself shows.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Utf.h"
#include "external/database/BackendFixture.h"
#include "external/database/Backends.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"

namespace quelvar::db::testing {
namespace {

// Runs the shared DatabaseBehaviour suite with the SQLite maker; BackendName gives each instance
// its name.
INSTANTIATE_TEST_SUITE_P(sqlite, DatabaseBehaviour, ::testing::Values(SqliteMaker()), BackendName);

// An empty subclass of the shared fixture, so the SQLite-only tests below reuse its helpers but
// get their own instantiation, at the end of this file.
class SqliteBackend : public DatabaseBehaviour {};

TEST_P(SqliteBackend, MainAndAttachedDatabasesUseWalWithNormalSync) {
  // Attached outside and inside a transaction, where journal settings cannot change.
  for (const bool in_transaction : {true, false}) {
    SCOPED_TRACE(in_transaction ? "attached in a transaction" : "attached on its own");
    Connection connection;
    connection.Settings = GetParam().settings(AppFile());
    connection.Connect();
    // In the true pass the transaction is open before the first statement naming halvoret_afd, so
    // that database is attached inside it.
    if (in_transaction) connection.StartTransaction();
    Query create(connection);
    // The pass flag goes into the table name, so the two passes never create the same table in the
    // attached file.
    create.SQL.Add(u"create table halvoret_afd.dbo.t" + ToU16(in_transaction) + u" (a text)");
    create.ExecSQL();
    if (in_transaction) connection.Commit();
    // Both the main schema and the attached one are checked. SQLite reports synchronous as a
    // number, and 1 means NORMAL.
    for (const std::u16string schema : {u"main", u"halvoret_afd"}) {
      for (const auto& [pragma, expected] :
           {std::pair<std::u16string, std::u16string>{u"journal_mode", u"wal"},
            {u"synchronous", u"1"}}) {
        Query query(connection);
        query.SQL.Add(u"pragma " + schema + u"." + pragma);
        query.Open();
        EXPECT_EQ(query.FieldByName(pragma).AsString(), expected)
            << Utf16ToUtf8(schema) << " " << Utf16ToUtf8(pragma);
      }
    }
  }
}

TEST_P(SqliteBackend, RejectsASecondStatementInsteadOfSkippingIt) {
  Exec({u"create table t (a text)"});
  // The count of 0 that follows shows the first insert did not run either. The next line shows
  // that a trailing comment after the semicolon is not a second statement.
  EXPECT_THROW(Exec({u"insert into t values ('1'); insert into t values ('2')"}), DatabaseError);
  EXPECT_EQ(Single({u"select count(*) as n from t"}, u"n"), u"0");
  Exec({u"insert into t values ('3');  -- a trailing comment is no statement"});
}

TEST_P(SqliteBackend, AFileThatIsNoDatabaseFailsAtConnectAndAtAttach) {
  const auto text = folder_.Path() / "texto.db";
  std::ofstream{text} << "este arquivo não é um banco de dados, apenas texto comum\n";
  Connection connection;
  connection.Settings = SqliteSettings(text);
  // A file holding plain text must fail at Connect with SQLite's message and leave the connection
  // closed.
  EXPECT_THAT(ErrorOf([&] { connection.Connect(); }), ::testing::HasSubstr("not a database"));
  EXPECT_FALSE(connection.Connected());

  std::filesystem::remove(AfdFile());
  // The same text now stands where the attached database is expected, and the error must name that
  // database.
  std::filesystem::copy_file(text, AfdFile());
  const std::u16string statement = u"create table halvoret_afd.dbo.t (a text)";
  EXPECT_THAT(ErrorOf([&] { Exec({statement}); }), ::testing::HasSubstr("halvoret_afd"));
  // Once the file is mended the database is attached on the next use.
  std::filesystem::remove(AfdFile());
  CreateFile(AfdFile());
  // This runs on the same fixture connection that just failed, so the failed attach is retried
  // rather than kept.
  Exec({statement});
  // One row in the attached file's sqlite_master shows the table was created there once dbo was
  // dropped.
  EXPECT_EQ(Single({u"select count(*) as n from halvoret_afd.sqlite_master"}, u"n"), u"1");
}

TEST_P(SqliteBackend, ReportsItsVersion) {
  EXPECT_THAT(Utf16ToUtf8(connection_.Current().DbmsDescription()),
              ::testing::StartsWith("SQLite 3."));
}

// The workers of a pass write one database at once, each on its own
// connection: they take turns, none sees the database locked, none loses a
// write, and a write outside a transaction takes its turn too.
TEST_P(SqliteBackend, ThreadsWritingOneDatabaseTakeTurnsWithoutLosingAWrite) {
  Exec({u"create table contador (n int)"});
  Exec({u"insert into contador values (0)"});
  Exec({u"create table halvoret_afd.dbo.feitos (t int, i int)"});
  constexpr int kThreads = 8;
  // Each of the 8 threads makes 150 passes. Each pass adds 2 to the counter and 1 row, so the
  // totals are 2*8*150 = 2400 and 8*150 = 1200.
  constexpr int kVezes = 150;
  // One slot per thread, so no two threads write the same string; an empty slot means no
  // exception.
  std::vector<std::string> erros(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        Connection own;
        own.Settings = GetParam().settings(AppFile());
        own.Connect();
        for (int i = 0; i < kVezes; ++i) {
          // The update and the insert into the attached file commit together or not at all.
          own.StartTransaction();
          Query soma(own);
          soma.SQL.Add(u"update contador set n = n + 1");
          soma.ExecSQL();
          Query feito(own);
          feito.SQL.Add(u"insert into halvoret_afd.dbo.feitos values (:t, :i)");
          feito.ParamInteger(u"t", t);
          feito.ParamInteger(u"i", i);
          feito.ExecSQL();
          own.Commit();
          // The autocommit update must also wait its turn instead of failing as locked.
          Query sozinha(own);  // autocommit
          sozinha.SQL.Add(u"update contador set n = n + 1");
          sozinha.ExecSQL();
        }
      } catch (const std::exception& e) {
        // Catching inside the thread keeps an exception from escaping std::thread, which would
        // call std::terminate. The message is checked after the join.
        erros[static_cast<size_t>(t)] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& erro : erros) EXPECT_EQ(erro, "");
  EXPECT_EQ(Single({u"select n from contador"}, u"n"), ToU16(2 * kThreads * kVezes));
  EXPECT_EQ(Single({u"select count(*) as n from halvoret_afd.dbo.feitos"}, u"n"),
            ToU16(kThreads * kVezes));
}

INSTANTIATE_TEST_SUITE_P(sqlite, SqliteBackend, ::testing::Values(SqliteMaker()), BackendName);

}  // namespace
}  // namespace quelvar::db::testing
