// The clock health table on a real SQLite pair (application + AFD database).
#include "health/HealthStore.h"

#include <gtest/gtest.h>

#include "external/database/Query.h"
#include "support/LocalMoment.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace quelvar::health {
namespace {

using testing::LocalMoment;

struct HealthStoreTest : ::testing::Test {
  HealthStoreTest() {
    // Empty files are empty databases; the backend opens only existing ones.
    testing::WriteText(dir.Path() / "aplicacao.db", "");
    testing::WriteText(dir.Path() / "afd.db", "");
    connection.Settings.Protocol = u"sqlite";
    connection.Settings.Database = (dir.Path() / "aplicacao.db").u16string();
    connection.Connect();
  }

  collect::ResultadoTurno Turno(std::chrono::system_clock::time_point inicio,
                                std::u16string falha = u"", std::int64_t registros = 0,
                                std::int64_t maior_nsr = 0) {
    collect::ResultadoTurno turno;
    turno.idrep = u"00014003750012345";
    turno.descricao = u"Recepção";
    turno.atendido = true;
    turno.inicio = inicio;
    turno.duracao = std::chrono::milliseconds(1500);
    turno.falha = std::move(falha);
    turno.registros_gravados = registros;
    turno.maior_nsr = maior_nsr;
    return turno;
  }

  testing::TempDir dir;
  db::Connection connection;
  HealthStore store{connection, u"afd"};
};

TEST_F(HealthStoreTest, ReadingNeverCreatesTheTable) {
  EXPECT_TRUE(store.LeTodos().empty());
  EXPECT_FALSE(store.Le(u"00014003750012345").has_value());
  db::Query probe(connection);
  probe.SQL.Add(u"select count(*) as n from afd.dbo.sqlite_master where name = 'tbsauderep'");
  probe.Open();
  EXPECT_EQ(probe.FieldByName(u"n").AsInteger(), 0);
}

// A run of turns over two days: the failure count, the last success, the
// today count and the highest NSR each follow their own rule.
TEST_F(HealthStoreTest, FollowsATurnSequence) {
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"", 10, 110), {3, 0});
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 10, 0), u"", 5, 115), {2, 1});
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 20, 0), u"Falha ao coletar: Timeout"), {2, 1});
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 30, 0), u"Falha ao obter número do coletor: Erro"),
              {2, 1});

  auto row = store.Le(u"00014003750012345");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->descricao, u"Recepção");
  EXPECT_EQ(row->ultima_tentativa, u"2026-11-02 07:30:00");
  EXPECT_EQ(row->ultimo_sucesso, u"2026-11-02 07:10:01");  // end of the last good turn
  EXPECT_EQ(row->falhas_seguidas, 2);
  EXPECT_EQ(row->ultima_falha, u"Falha ao obter número do coletor: Erro");
  EXPECT_EQ(row->registros_ultima_passagem, 0);
  EXPECT_EQ(row->registros_hoje, 15);
  EXPECT_EQ(row->maior_nsr, 115);  // a turn that stored nothing keeps it
  EXPECT_EQ(row->aguardando, 2);
  EXPECT_EQ(row->perdidos, 1);
  EXPECT_EQ(row->duracao_ms, 1500);

  store.Grava(Turno(LocalMoment(2026, 11, 3, 0, 5, 0), u"", 4, 119), {0, 1});
  row = store.Le(u"00014003750012345");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->falhas_seguidas, 0);
  EXPECT_EQ(row->ultimo_sucesso, u"2026-11-03 00:05:01");
  EXPECT_EQ(row->ultima_falha, u"Falha ao obter número do coletor: Erro");
  EXPECT_EQ(row->registros_hoje, 4) << "a new day counts from zero";
  EXPECT_EQ(row->dia_registros, u"2026-11-03");
  EXPECT_EQ(row->maior_nsr, 119);
}

TEST_F(HealthStoreTest, NeverSucceededClockHasNoLastSuccess) {
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"Informe um CPF válido!"), {});
  const auto row = store.Le(u"00014003750012345");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->ultimo_sucesso, u"");
  EXPECT_EQ(row->falhas_seguidas, 1);
}

// Texts from a clock or the registry go in as parameters: quotes and
// statement words stay text.
TEST_F(HealthStoreTest, KeepsHostileTextsAsText) {
  auto turno = Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"x'); drop table tbsauderep; --");
  turno.descricao = u"<script>alert(1)</script>";
  store.Grava(turno, {});
  auto other = Turno(LocalMoment(2026, 11, 2, 7, 0, 0));
  other.idrep = u"00014003750012346 ";  // trailing blank: another key
  store.Grava(other, {});

  const auto rows = store.LeTodos();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].descricao, u"<script>alert(1)</script>");
  EXPECT_EQ(rows[0].ultima_falha, u"x'); drop table tbsauderep; --");
  EXPECT_EQ(rows[1].idrep, u"00014003750012346 ");
}

TEST_F(HealthStoreTest, SecondStoreOnAnExistingTable) {
  store.Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"", 1, 1), {});
  HealthStore again(connection, u"afd");
  again.Grava(Turno(LocalMoment(2026, 11, 2, 7, 10, 0), u"", 1, 2), {});
  EXPECT_EQ(again.LeTodos().size(), 1u);
  EXPECT_EQ(again.Le(u"00014003750012345")->registros_hoje, 2);
}

}  // namespace
}  // namespace quelvar::health
