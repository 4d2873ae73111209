// Our own tables of a database made by an earlier release, brought to the
// current form on both backends, without losing a row.
#include "host/pass/TabelasProprias.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "collect/LivroColeta.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "health/HealthStore.h"
#include "support/OdbcTestDrivers.h"
#include "support/TabelasAnteriores.h"
#include "support/TempDir.h"

namespace quelvar::host {
namespace {

using Linhas = std::vector<std::u16string>;

// Rows of each table; the tables as tests/support/TabelasAnteriores.h makes
// them.
const Linhas kLivroColeta = {
    u"insert into [halvoret_afd].dbo.[tbcoletapendente] values ('R1', 17, 'ignorado', '', 2, "
    u"'N', '2026-11-02T06:50:00')",
    u"insert into [halvoret_afd].dbo.[tbcoletapendente] values ('R1', 18, 'recusado', "
    u"'000000018Xlinha recusada', 5, 'S', '2026-11-02T06:50:00')",
};
// This is a health row in the table's first form, before dhiniciofalhas existed; Estado() shows
// that column as '-'.
const Linhas kSaudePrimeiraForma = {
    u"insert into [halvoret_afd].dbo.[tbsauderep] (idrep, descricao, dhultimatentativa, "
    u"falhasseguidas, ultimafalha, maiornsr, aguardando, perdidos) values ('R1', 'Recepção', "
    u"'2026-11-02T06:50:00', 2, 'Falha ao coletar: Timeout', 300, 1, 1)",
};
// This fills the column that a later release added, for the case where that column exists.
const Linhas kSaudeColunaAcrescentada = {
    u"update [halvoret_afd].dbo.[tbsauderep] set dhiniciofalhas = '2026-11-02T06:40:00'",
};
// The table name has no halvoret_afd prefix, so it lives in the connection's own database, which
// Estado() reads the same way.
const Linhas kEntregas = {
    u"insert into tbcoletaentregue values ('R1', '000000016Xúltima entregue', "
    u"'2026-11-02T06:50:00')",
};

// Each value is a backend to run on; odbc reaches SQLite through the ODBC test drivers.
struct Backend {
  const char* nome;
  bool odbc;
};

// This lets gtest print the backend's name in failure messages.
void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.nome;
}

class TabelasPropriasTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // The ODBC run is skipped, with the reason given, when the test drivers cannot be set up.
    if (GetParam().odbc) {
      if (const std::string why = quelvar::testing::UseTestOdbcDrivers(); !why.empty()) {
        GTEST_SKIP() << why;
      }
    }
    // Both database files are created empty before Connect, so halvoret_afd exists beside the main
    // file; the failure test removes it on purpose.
    std::ofstream{pasta.Path() / "aplicacao.db"};
    std::ofstream{pasta.Path() / "halvoret_afd.db"};
    const auto aplicacao = pasta.Path() / "aplicacao.db";
    if (GetParam().odbc) {
      conexao.Settings.Protocol = u"odbc";
      conexao.Settings.Database = quelvar::testing::SqliteOdbcConnectionString(aplicacao);
    } else {
      conexao.Settings.Protocol = u"sqlite";
      conexao.Settings.Database = Utf8ToUtf16(aplicacao.string());
    }
    conexao.Connect();
  }

  // Each statement runs as its own query, in the given order, so later statements can rely on
  // tables that earlier ones made.
  void Sql(const Linhas& instrucoes) {
    for (const auto& texto : instrucoes) {
      db::Query q(conexao);
      q.SQL.Add(texto);
      q.ExecSQL();
    }
  }

  // Every row of a query, its fields joined by '|'.
  Linhas Linhas_(const std::u16string& texto) {
    db::Query q(conexao);
    q.SQL.Add(texto);
    q.Open();
    Linhas linhas;
    for (; !q.Eof(); q.Next()) {
      // Only the column aliased l is read, so every query passed here must produce one.
      linhas.push_back(q.FieldByName(u"l").AsString());
    }
    return linhas;
  }

  // What a pass finds: our rows, the versions and the tables' form.
  Linhas Estado() {
    Linhas estado;
    // In SQLite a NULL operand makes the whole || result NULL, so the nullable dhiniciofalhas is
    // wrapped in coalesce.
    for (const auto& l : Linhas_(u"select idrep || '|' || nsr || '|' || motivo || '|' || linha || "
                                 u"'|' || tentativas || '|' || perdido || '|' || datahora as l "
                                 u"from halvoret_afd.dbo.tbcoletapendente order by nsr")) {
      estado.push_back(u"livro " + l);
    }
    for (const auto& l : Linhas_(u"select idrep || '|' || descricao || '|' || dhultimatentativa "
                                 u"|| '|' || falhasseguidas || '|' || ultimafalha || '|' || "
                                 u"maiornsr || '|' || aguardando || '|' || perdidos || '|' || "
                                 u"coalesce(dhiniciofalhas, '-') as l "
                                 u"from halvoret_afd.dbo.tbsauderep")) {
      estado.push_back(u"saude " + l);
    }
    for (const auto& l : Linhas_(u"select idrep || '|' || linha || '|' || datahora as l "
                                 u"from tbcoletaentregue")) {
      estado.push_back(u"entrega " + l);
    }
    return estado;
  }

  // Versions are listed per table family, ordered by family so the list compares stably; the time
  // after '@' is empty when none was stored.
  Linhas Versoes() {
    return Linhas_(
        u"select familia || '=' || versao || '@' || coalesce(datahora, '') as l "
        u"from halvoret_afd.dbo.tbversaoesquema order by familia");
  }

  // Table definitions come from halvoret_afd and from the main database, so any table an upgrade
  // creates or alters shows up as a changed entry.
  Linhas Formas() {
    Linhas formas = Linhas_(
        u"select name || ': ' || sql as l from halvoret_afd.dbo.sqlite_master "
        u"where type = 'table' order by name");
    for (const auto& l : Linhas_(u"select name || ': ' || sql as l from sqlite_master "
                                 u"where type = 'table' order by name")) {
      formas.push_back(l);
    }
    return formas;
  }

  // This runs the upgrade and collects each line it logs; an empty list is what a working upgrade
  // gives.
  Linhas Atualiza() {
    Linhas log;
    AtualizaTabelasProprias(conexao, u"halvoret_afd",
                            [&](std::u16string_view linha) { log.emplace_back(linha); });
    return log;
  }

  quelvar::testing::TempDir pasta;
  // It is connected in SetUp; each case of the upgrade test reconnects it after replacing the
  // files.
  db::Connection conexao;
};

// Whatever an earlier release left, the rows stay, each family reaches its
// current version, and a second start changes nothing at all.
TEST_P(TabelasPropriasTest, ADatabaseOfAnEarlierReleaseIsUpgradedWithoutLosingARow) {
  // Each case names one starting point: the statements that build an earlier release's tables, and
  // the rows Estado() should show afterwards.
  struct Caso {
    const char* nome;
    std::vector<const Linhas*> instrucoes;
    Linhas estado;  // as Estado() reads it after the upgrade
  };
  // These are the expected Estado() texts; the empty linha field of row 17 shows as two bars in a
  // row.
  const Linhas livro = {u"livro R1|17|ignorado||2|N|2026-11-02T06:50:00",
                        u"livro R1|18|recusado|000000018Xlinha recusada|5|S|2026-11-02T06:50:00"};
  const std::u16string saude =
      u"saude R1|Recepção|2026-11-02T06:50:00|2|Falha ao coletar: Timeout|300|1|1|";
  const std::u16string entrega = u"entrega R1|000000016Xúltima entregue|2026-11-02T06:50:00";
  // The cases start from nothing, from the first form of the health table, and from everything
  // that existed before version rows.
  const std::vector<Caso> casos = {
      {"a first start", {}, {}},
      {"the health table of its first form",
       {&quelvar::testing::kCriaLivroColetaAnterior, &kLivroColeta,
        &quelvar::testing::kCriaSaudeAnterior, &kSaudePrimeiraForma},
       {livro[0], livro[1], saude + u"-"}},
      {"the latest release before versions",
       {&quelvar::testing::kCriaLivroColetaAnterior, &kLivroColeta,
        &quelvar::testing::kCriaSaudeAnterior, &kSaudePrimeiraForma,
        &quelvar::testing::kAcrescentaInicioFalhasAnterior, &kSaudeColunaAcrescentada,
        &quelvar::testing::kCriaEntregasAnterior, &kEntregas},
       {livro[0], livro[1], saude + u"2026-11-02T06:40:00", entrega}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The connection is closed first so the files can be removed; fresh empty files give each case
    // a clean start.
    conexao.Disconnect();
    std::filesystem::remove(pasta.Path() / "aplicacao.db");
    std::filesystem::remove(pasta.Path() / "halvoret_afd.db");
    std::ofstream{pasta.Path() / "aplicacao.db"};
    std::ofstream{pasta.Path() / "halvoret_afd.db"};
    conexao.Connect();
    for (const Linhas* instrucoes : caso.instrucoes) Sql(*instrucoes);

    // An upgrade that works logs nothing.
    EXPECT_EQ(Atualiza(), Linhas{});
    EXPECT_EQ(Estado(), caso.estado);
    Linhas versoes;
    // The time after '@' differs from run to run, so only family and version are compared.
    for (const auto& v : Versoes()) versoes.push_back(v.substr(0, v.find(u'@')));
    EXPECT_EQ(versoes, (Linhas{u"tbcoletaentregue=1", u"tbcoletapendente=1", u"tbsauderep=2"}));

    // The program reads and writes them as it does its own.
    collect::LivroColeta livro_coleta(conexao, u"halvoret_afd", u"R1");
    livro_coleta.Garante();
    // With rows present, only one of the two book entries is expected as waiting, and the health
    // store reads one row.
    EXPECT_EQ(livro_coleta.Aguardando().size(), caso.estado.empty() ? 0u : 1u);
    health::HealthStore store(conexao, u"halvoret_afd");
    EXPECT_EQ(store.LeTodos().size(), caso.estado.empty() ? 0u : 1u);

    // A second upgrade must leave versions, table definitions and rows exactly as the first left
    // them.
    const Linhas versoes_antes = Versoes();
    const Linhas formas_antes = Formas();
    EXPECT_EQ(Atualiza(), Linhas{});
    EXPECT_EQ(Versoes(), versoes_antes) << "a second start wrote a version";
    EXPECT_EQ(Formas(), formas_antes) << "a second start changed a table";
    EXPECT_EQ(Estado(), caso.estado);
  }
}

// An AFD database that cannot be written: the pass is told once, and goes on.
TEST_P(TabelasPropriasTest, AFailureIsLoggedAndLeftToTheTurns) {
  // Without halvoret_afd.db the upgrade cannot write its tables; it must log one line and return
  // rather than throw.
  conexao.Disconnect();
  std::filesystem::remove(pasta.Path() / "halvoret_afd.db");
  conexao.Connect();
  const Linhas log = Atualiza();
  ASSERT_EQ(log.size(), 1u);
  // rfind with position 0 checks that the line starts with the prefix.
  EXPECT_EQ(log[0].rfind(u"Falha ao atualizar as tabelas de controle: ", 0), 0u)
      << Utf16ToUtf8(log[0]);
}

// Test names take the backend's name, so each runs once as sqlite and once as odbc.
INSTANTIATE_TEST_SUITE_P(backends, TabelasPropriasTest,
                         ::testing::Values(Backend{"sqlite", false}, Backend{"odbc", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quelvar::host
