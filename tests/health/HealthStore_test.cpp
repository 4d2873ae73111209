// The clock health table on a real SQLite pair (application + AFD database).
#include "health/HealthStore.h"

#include <gtest/gtest.h>

#include "external/database/Query.h"
#include "health/HealthStatements.h"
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

  // One more turn recorded, as the pass records it.
  void Grava(const collect::ResultadoTurno& turno, std::optional<LedgerCounts> ledger) {
    store.Grava(AplicaTurno(store.Le(turno.idrep), turno, ledger));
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
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"", 10, 110), LedgerCounts{3, 0});
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 10, 0), u"", 5, 115), LedgerCounts{2, 1});
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 20, 0), u"Falha ao coletar: Timeout"),
        LedgerCounts{2, 1});
  // The lock could not be taken: a failure that leaves the ledger's counts.
  auto sem_trava = Turno(LocalMoment(2026, 11, 2, 7, 25, 0), u"Falha ao reservar o relógio");
  sem_trava.atendido = false;
  Grava(sem_trava, std::nullopt);
  // A stop cut the turn short: neither a failure nor a success.
  auto parado = Turno(LocalMoment(2026, 11, 2, 7, 28, 0), u"Falha ao coletar: Parada solicitada");
  parado.interrompido = true;
  Grava(parado, LedgerCounts{2, 1});
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 30, 0), u"Falha ao obter número do coletor: Erro"),
        LedgerCounts{2, 1});

  auto row = store.Le(u"00014003750012345");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->descricao, u"Recepção");
  EXPECT_EQ(row->ultima_tentativa, u"2026-11-02 07:30:00");
  EXPECT_EQ(row->ultimo_sucesso, u"2026-11-02 07:10:01");  // end of the last good turn
  EXPECT_EQ(row->falhas_seguidas, 3);
  EXPECT_EQ(row->ultima_falha, u"Falha ao obter número do coletor: Erro");
  EXPECT_EQ(row->registros_ultima_passagem, 0);
  EXPECT_EQ(row->registros_hoje, 15);
  EXPECT_EQ(row->maior_nsr, 115);  // a turn that stored nothing keeps it
  EXPECT_EQ(row->aguardando, 2);
  EXPECT_EQ(row->perdidos, 1);
  EXPECT_EQ(row->duracao_ms, 1500);
  EXPECT_EQ(row->inicio_falhas, u"2026-11-02 07:20:00");  // the first of the two failures

  Grava(Turno(LocalMoment(2026, 11, 3, 0, 5, 0), u"", 4, 119), LedgerCounts{0, 1});
  row = store.Le(u"00014003750012345");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->falhas_seguidas, 0);
  EXPECT_EQ(row->ultimo_sucesso, u"2026-11-03 00:05:01");
  EXPECT_EQ(row->ultima_falha, u"Falha ao obter número do coletor: Erro");
  EXPECT_EQ(row->registros_hoje, 4) << "a new day counts from zero";
  EXPECT_EQ(row->dia_registros, u"2026-11-03");
  EXPECT_EQ(row->maior_nsr, 119);
  EXPECT_EQ(row->inicio_falhas, u"");
}

TEST_F(HealthStoreTest, NeverSucceededClockHasNoLastSuccess) {
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"Informe um CPF válido!"), LedgerCounts{});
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
  Grava(turno, LedgerCounts{});
  auto other = Turno(LocalMoment(2026, 11, 2, 7, 0, 0));
  other.idrep = u"00014003750012346 ";  // trailing blank: another key
  Grava(other, LedgerCounts{});

  const auto rows = store.LeTodos();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].descricao, u"<script>alert(1)</script>");
  EXPECT_EQ(rows[0].ultima_falha, u"x'); drop table tbsauderep; --");
  EXPECT_EQ(rows[1].idrep, u"00014003750012346 ");
}

TEST_F(HealthStoreTest, SecondStoreOnAnExistingTable) {
  Grava(Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"", 1, 1), LedgerCounts{});
  HealthStore again(connection, u"afd");
  const auto turno = Turno(LocalMoment(2026, 11, 2, 7, 10, 0), u"", 1, 2);
  again.Grava(AplicaTurno(again.Le(turno.idrep), turno, LedgerCounts{}));
  EXPECT_EQ(again.LeTodos().size(), 1u);
  EXPECT_EQ(again.Le(u"00014003750012345")->registros_hoje, 2);
}

// A site that has run an earlier version has the table without the columns
// added since: it is read as it is, and the next turn recorded adds them,
// keeping every row. A run of failures that began before counts from the
// earliest attempt the row still knows.
TEST_F(HealthStoreTest, UpgradesATableOfAnEarlierVersion) {
  auto run = [&](const std::u16string& sql) {
    db::Query query(connection);
    query.SQL.Add(sql);
    query.ExecSQL();
  };
  // The table's first form, as earlier versions made it.
  run(u"create table afd.dbo.tbsauderep (idrep nvarchar(50) not null primary key, "
      u"descricao nvarchar(100) null, dhultimatentativa datetime null, dhultimosucesso datetime "
      u"null, falhasseguidas int not null default 0, ultimafalha nvarchar(1000) null, "
      u"registrosultimapassagem int not null default 0, registroshoje int not null default 0, "
      u"diaregistros char(10) null, maiornsr bigint not null default 0, aguardando int not null "
      u"default 0, perdidos int not null default 0, duracaoms int not null default 0)");
  run(u"insert into afd.dbo.tbsauderep (idrep, descricao, dhultimatentativa, falhasseguidas, "
      u"ultimafalha, maiornsr) values ('00014003750012345', 'Recepção', '2026-11-02T06:50:00', 2, "
      u"'Falha ao coletar: Timeout', 300)");
  run(u"insert into afd.dbo.tbsauderep (idrep, descricao, maiornsr) "
      u"values ('00014003750012346', 'Portaria', 120)");

  auto rows = store.LeTodos();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].falhas_seguidas, 2);
  EXPECT_EQ(rows[0].inicio_falhas, u"");
  db::Query probe(connection);
  probe.SQL.Add(u"select sql from afd.dbo.sqlite_master where name = 'tbsauderep'");
  probe.Open();
  EXPECT_EQ(probe.FieldByName(u"sql").AsString().find(u"dhiniciofalhas"), std::u16string::npos)
      << "reading changed the table";
  probe.Close();

  const auto grava = [](HealthStore& em, const collect::ResultadoTurno& turno) {
    em.Grava(AplicaTurno(em.Le(turno.idrep), turno, std::nullopt));
  };
  grava(store, Turno(LocalMoment(2026, 11, 2, 7, 0, 0), u"Falha ao coletar: Timeout"));
  rows = store.LeTodos();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].falhas_seguidas, 3);
  EXPECT_EQ(rows[0].inicio_falhas, u"2026-11-02 06:50:00");
  EXPECT_EQ(rows[0].maior_nsr, 300);
  EXPECT_EQ(rows[1].maior_nsr, 120);

  // Another store (another pass, or another instance) finds the table done.
  HealthStore again(connection, u"afd");
  grava(again, Turno(LocalMoment(2026, 11, 2, 7, 10, 0), u"", 1, 301));
  grava(again, Turno(LocalMoment(2026, 11, 2, 7, 20, 0), u"Falha ao coletar: Timeout"));
  EXPECT_EQ(again.Le(u"00014003750012345")->inicio_falhas, u"2026-11-02 07:20:00");
}

TEST(HealthStatementsTest, AddedColumnIsAddedTheSameWayOnBothServers) {
  ASSERT_FALSE(ColunasAcrescentadasSaude().empty());
  EXPECT_EQ(TextoAcrescentaColunaSaude(u"2024afd", ColunasAcrescentadasSaude().front()),
            Linhas{u"alter table [2024afd].dbo.[tbsauderep] add dhiniciofalhas datetime null"});
}

}  // namespace
}  // namespace quelvar::health
