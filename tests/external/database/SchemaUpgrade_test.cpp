// Numbered schema steps on both backends, over SQLite files.
#include "external/database/SchemaUpgrade.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "external/database/Backends.h"
#include "external/database/SchemaVersionStatements.h"

namespace quelvar::db::testing {
namespace {

constexpr char16_t kVersions[] = u"halvoret_afd.dbo.tbversaoesquema";

// A family of three steps: the table, a column, and a step without a probe
// whose every run leaves a row, so that a step run twice shows.
SchemaFamily Family() {
  return {
      .name = u"exemplo",
      .steps =
          {
              {.version = 1,
               .applied_probe =
                   {u"select count(*) as n from halvoret_afd.dbo.tbexemplo where 1 = 0"},
               .statements = {{u"create table halvoret_afd.dbo.tbexemplo (id int not null)"}}},
              {.version = 2,
               .applied_probe = {u"select nome from halvoret_afd.dbo.tbexemplo where 1 = 0"},
               .statements =
                   {{u"alter table halvoret_afd.dbo.tbexemplo add nome varchar(20) null"}}},
              {.version = 3,
               .applied_probe = {},
               .statements = {{u"insert into halvoret_afd.dbo.tbexemplo (id, nome) "
                               u"values (3, 'passo 3')"}}},
          },
  };
}

class SchemaUpgradeTest : public DatabaseBehaviour {
 protected:
  // The database as a family at `version` left it, with a row of its own;
  // `recorded`: whether that version is in the version table (a release
  // before versions were kept recorded none).
  void ShapeAt(std::int32_t version, bool recorded) {
    SchemaFamily partial = Family();
    partial.steps.resize(static_cast<size_t>(version));
    for (const auto& step : partial.steps) {
      for (const auto& statement : step.statements) NewQuery(statement)->ExecSQL();
    }
    if (version >= 1) Exec({u"insert into halvoret_afd.dbo.tbexemplo (id) values (1)"});
    if (!recorded) return;
    NewQuery(VersionTableCreate(kVersions))->ExecSQL();
    Exec({u"insert into halvoret_afd.dbo.tbversaoesquema (familia, versao) values ('exemplo', " +
          ToU16(version) + u")"});
  }

  std::int64_t Count(const std::u16string& where) {
    return std::stoll(Utf16ToUtf8(
        Single({u"select count(*) as n from halvoret_afd.dbo.tbexemplo where " + where}, u"n")));
  }

  std::u16string Recorded() {
    return Single(
        {u"select versao from halvoret_afd.dbo.tbversaoesquema where familia = 'exemplo'"},
        u"versao");
  }
};

// From every earlier version, recorded or found by the probes, each missing
// step runs once and the rows stay; a second run finds nothing to do.
TEST_P(SchemaUpgradeTest, EachStepRunsOnceFromEveryEarlierVersion) {
  struct Case {
    std::int32_t version;
    bool recorded;
  };
  for (const Case c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{1, true}, Case{2, false},
                       Case{2, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "from version " << c.version << (c.recorded ? " recorded" : " unrecorded"));
    connection_.Disconnect();
    std::filesystem::remove(AppFile());
    std::filesystem::remove(AfdFile());
    CreateFile(AppFile());
    CreateFile(AfdFile());
    connection_.Connect();
    ShapeAt(c.version, c.recorded);

    const SchemaUpgrade first = UpgradeSchema(connection_, kVersions, Family());
    EXPECT_EQ(first.found, c.recorded ? c.version : 0);
    EXPECT_EQ(first.now, 3);
    EXPECT_EQ(Recorded(), u"3");
    EXPECT_EQ(Count(u"id = 1"), c.version >= 1 ? 1 : 0) << "a row was lost";
    EXPECT_EQ(Count(u"nome = 'passo 3'"), 1);

    const SchemaUpgrade again = UpgradeSchema(connection_, kVersions, Family());
    EXPECT_EQ(again.found, 3);
    EXPECT_EQ(again.now, 3);
    EXPECT_EQ(Count(u"nome = 'passo 3'"), 1) << "the second run ran a step again";
  }
}

// A step that fails undoes the steps before it in the same run, and the
// version stays where it was, so that the next start tries them all again.
TEST_P(SchemaUpgradeTest, AFailingStepLeavesTheRecordedVersion) {
  SchemaFamily family = Family();
  family.steps[1].statements = {{u"alter table halvoret_afd.dbo.tbnada add nome varchar(20) null"}};
  EXPECT_NE(ErrorOf([&] { UpgradeSchema(connection_, kVersions, family); }), "<no error>");
  EXPECT_EQ(Recorded(), u"0");
  EXPECT_EQ(Single({u"select count(*) as n from halvoret_afd.dbo.sqlite_master "
                    u"where name = 'tbexemplo'"},
                   u"n"),
            u"0");
  EXPECT_FALSE(connection_.Current().InTransaction());

  const SchemaUpgrade fixed = UpgradeSchema(connection_, kVersions, Family());
  EXPECT_EQ(fixed.now, 3);
  EXPECT_EQ(Count(u"nome = 'passo 3'"), 1);
}

// A database a later release has upgraded is left as that release left it.
TEST_P(SchemaUpgradeTest, ALaterVersionIsLeftAlone) {
  ShapeAt(3, true);
  Exec({u"update halvoret_afd.dbo.tbversaoesquema set versao = 7"});
  const SchemaUpgrade result = UpgradeSchema(connection_, kVersions, Family());
  EXPECT_EQ(result.found, 7);
  EXPECT_EQ(result.now, 7);
  EXPECT_EQ(Recorded(), u"7");
}

// Instances (or workers) starting at once: one of them runs each step, the
// others wait for it and find the work done; none fails.
TEST_P(SchemaUpgradeTest, ConnectionsUpgradingAtOnceRunEachStepOnce) {
  constexpr int kConexoes = 6;
  for (int rodada = 0; rodada < 5; ++rodada) {
    SCOPED_TRACE(::testing::Message() << "round " << rodada);
    connection_.Disconnect();
    std::filesystem::remove(AppFile());
    std::filesystem::remove(AfdFile());
    CreateFile(AppFile());
    CreateFile(AfdFile());
    std::vector<std::unique_ptr<Connection>> conexoes;
    for (int t = 0; t < kConexoes; ++t) {
      conexoes.push_back(std::make_unique<Connection>());
      conexoes.back()->Settings = GetParam().settings(AppFile());
      conexoes.back()->Connect();
    }
    std::atomic<int> prontas{0};
    std::vector<std::string> falhas(kConexoes);
    std::vector<std::thread> threads;
    for (int t = 0; t < kConexoes; ++t) {
      threads.emplace_back([&, t] {
        ++prontas;
        while (prontas < kConexoes) std::this_thread::yield();
        falhas[t] = ErrorOf([&] { UpgradeSchema(*conexoes[t], kVersions, Family()); });
      });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kConexoes; ++t) EXPECT_EQ(falhas[t], "<no error>") << "connection " << t;
    conexoes.clear();
    connection_.Connect();
    EXPECT_EQ(Count(u"nome = 'passo 3'"), 1);
    EXPECT_EQ(Recorded(), u"3");
  }
}

INSTANTIATE_TEST_SUITE_P(backends, SchemaUpgradeTest, ::testing::Values(SqliteMaker(), OdbcMaker()),
                         BackendName);

}  // namespace
}  // namespace quelvar::db::testing
