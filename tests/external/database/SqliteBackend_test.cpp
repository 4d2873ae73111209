// The embedded backend: the behaviour suite, and what only SQLite itself shows.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "common/Utf.h"
#include "external/database/BackendFixture.h"
#include "external/database/DatabaseError.h"

namespace quelvar::db::testing {
namespace {

ConnectionSettings SqliteSettings(const std::filesystem::path& file) {
  ConnectionSettings settings;
  settings.Protocol = u"SQLite";
  settings.Database = file.empty() ? std::u16string() : U16(file.string());
  return settings;
}

INSTANTIATE_TEST_SUITE_P(sqlite, DatabaseBehaviour,
                         ::testing::Values(BackendMaker{"sqlite", SqliteSettings}), BackendName);

class SqliteBackend : public DatabaseBehaviour {};

TEST_P(SqliteBackend, MainAndAttachedDatabasesUseWalWithNormalSync) {
  Exec({u"create table halvoret_afd.dbo.t (a text)"});
  for (const std::u16string schema : {u"main", u"halvoret_afd"}) {
    EXPECT_EQ(Single({u"pragma " + schema + u".journal_mode"}, u"journal_mode"), u"wal")
        << Utf16ToUtf8(schema);
    EXPECT_EQ(Single({u"pragma " + schema + u".synchronous"}, u"synchronous"), u"1")
        << Utf16ToUtf8(schema);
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

INSTANTIATE_TEST_SUITE_P(sqlite, SqliteBackend,
                         ::testing::Values(BackendMaker{"sqlite", SqliteSettings}), BackendName);

}  // namespace
}  // namespace quelvar::db::testing
