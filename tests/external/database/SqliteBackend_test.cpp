// The embedded backend: the behaviour suite, and what only SQLite itself shows.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "common/Utf.h"
#include "external/database/BackendFixture.h"
#include "external/database/Backends.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"

namespace quelvar::db::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(sqlite, DatabaseBehaviour, ::testing::Values(SqliteMaker()), BackendName);

class SqliteBackend : public DatabaseBehaviour {};

TEST_P(SqliteBackend, MainAndAttachedDatabasesUseWalWithNormalSync) {
  // Attached outside and inside a transaction, where journal settings cannot change.
  for (const bool in_transaction : {true, false}) {
    SCOPED_TRACE(in_transaction ? "attached in a transaction" : "attached on its own");
    Connection connection;
    connection.Settings = GetParam().settings(AppFile());
    connection.Connect();
    if (in_transaction) connection.StartTransaction();
    Query create(connection);
    create.SQL.Add(u"create table halvoret_afd.dbo.t" + ToU16(in_transaction) + u" (a text)");
    create.ExecSQL();
    if (in_transaction) connection.Commit();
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
  EXPECT_THROW(Exec({u"insert into t values ('1'); insert into t values ('2')"}), DatabaseError);
  EXPECT_EQ(Single({u"select count(*) as n from t"}, u"n"), u"0");
  Exec({u"insert into t values ('3');  -- a trailing comment is no statement"});
}

TEST_P(SqliteBackend, AFileThatIsNoDatabaseFailsAtConnectAndAtAttach) {
  const auto text = folder_.Path() / "texto.db";
  std::ofstream{text} << "este arquivo não é um banco de dados, apenas texto comum\n";
  Connection connection;
  connection.Settings = SqliteSettings(text);
  EXPECT_THAT(ErrorOf([&] { connection.Connect(); }), ::testing::HasSubstr("not a database"));
  EXPECT_FALSE(connection.Connected());

  std::filesystem::remove(AfdFile());
  std::filesystem::copy_file(text, AfdFile());
  const std::u16string statement = u"create table halvoret_afd.dbo.t (a text)";
  EXPECT_THAT(ErrorOf([&] { Exec({statement}); }), ::testing::HasSubstr("halvoret_afd"));
  // Once the file is mended the database is attached on the next use.
  std::filesystem::remove(AfdFile());
  CreateFile(AfdFile());
  Exec({statement});
  EXPECT_EQ(Single({u"select count(*) as n from halvoret_afd.sqlite_master"}, u"n"), u"1");
}

TEST_P(SqliteBackend, ReportsItsVersion) {
  EXPECT_THAT(Utf16ToUtf8(connection_.Current().DbmsDescription()),
              ::testing::StartsWith("SQLite 3."));
}

INSTANTIATE_TEST_SUITE_P(sqlite, SqliteBackend, ::testing::Values(SqliteMaker()), BackendName);

}  // namespace
}  // namespace quelvar::db::testing
