/*
 * Runs whole passes of the main window over a demo SQLite workspace and checks what each pass
 * leaves behind: the log in Memo1, the status in Panel1, UltimaPassagem, the per-turn results, the
 * status board, the health table, the alert command and Timer1. The fixture builds the workspace
 * first, then opens a connection of its own (banco) to change or inspect tables between passes,
 * and only then calls FormCreate. Each pass reads the active clock rows of tbrep and serves each
 * one through a turn. The last test drives TurnoRelogio::AtualizaStatus directly against tbrep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collect/InstrucoesAfd.h"
#include "collect/TurnoRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"
#include "health/AlertRunner.h"
#include "health/StatusBoard.h"
#include "host/HostTestSupport.h"
#include "support/Workspace.h"

namespace quelvar::host {
namespace {

using testing::LocalMoment;

// A main window over a demo workspace (SQLite databases made by the
// workspace script) and a connection of the test's own to look at them.
struct PassFixture : testing::MainWindowFixture {
  PassFixture() : MainWindowFixture("") {
    // The workspace comes first, so the connection below and FormCreate both find the demo's
    // databases and settings.
    testing::MakeWorkspace(dir.Path());
    banco.Settings.Protocol = u"sqlite";
    banco.Settings.Database = (dir.Path() / "aplicacao.db").u16string();
    banco.Connect();
    fmMain->FormCreate();
  }

  // Runs one statement on the test's own connection, not the window's, so tables can be altered
  // between passes.
  void Exec(std::u16string sql) {
    db::Query query(banco);
    query.SQL.Add(std::move(sql));
    query.ExecSQL();
  }

  // The clock registry rows of the test, in insertion order.
  void ReplaceClocks(const std::vector<std::u16string>& values) {
    // Every existing row goes first, so only the given rows are listed. Each entry is a
    // parenthesised tuple in the nine-column order of the insert; an empty vector leaves tbrep
    // empty.
    Exec(u"delete from tbrep");
    for (const auto& row : values) {
      Exec(
          u"insert into tbrep (idrep, descricao, idempresa, idunidade, ip, portaip, "
          u"modeloequipamento, ativo, comunicalocal) values " +
          row);
    }
  }

  // The log view without the time of each line.
  std::vector<std::string> View() const {
    std::vector<std::string> lines;
    for (const auto& line : fmMain->Memo1.Lines()) {
      // Each line is cut after its first " - ", which drops the time prefix: "<time> - Tudo
      // sincronizado" becomes "Tudo sincronizado". Empty lines stay empty, so tests can count the
      // blank separators between turns.
      lines.push_back(line.empty() ? "" : Utf16ToUtf8(line.substr(line.find(u" - ") + 3)));
    }
    return lines;
  }

  // Returns the trimmed lines that begin with prefix, in log order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : View()) {
      if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
  }

  // Separate from the window's own connection, so the test sees the database as any other reader
  // would.
  db::Connection banco;
};

TEST(Pass, NoClockRowsLogsOnlyTudoSincronizadoInAClearedView) {
  PassFixture f;
  // No row is active, so the pass has no clock to serve. The leftover log line and panel text
  // check that the pass clears both before it ends.
  f.Exec(u"update tbrep set ativo = 'N'");
  f.fmMain->Memo1.Add(u"linha da passagem anterior");
  f.fmMain->Panel1.Set(u"Verificando: antigo");
  f.fmMain->ExecutaPassagem();
  EXPECT_EQ(f.View(), std::vector<std::string>{"Tudo sincronizado"});
  EXPECT_EQ(f.fmMain->Panel1.Get(), u"");
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kSincronizado);
}

// The demo's four clocks on workers: every turn, wherever it ran, reaches the
// health table and the page's board, and the board ends the pass settled.
TEST(Pass, ClocksServedAtOnceReachTheBoardAndTheHealthTable) {
  PassFixture f;
  health::StatusBoard board;
  f.fmMain->UsaSituacao(&board, nullptr);
  f.fmMain->ExecutaPassagem();
  f.fmMain->UsaSituacao(nullptr, nullptr);

  ASSERT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kSincronizado);
  // Four turns: two clocks answer and two fail. So AlgumRelogioFalhou is true, even though the
  // pass itself still ends as kSincronizado.
  EXPECT_EQ(f.fmMain->ResultadosUltimaPassagem().size(), 4u);
  EXPECT_TRUE(f.fmMain->AlgumRelogioFalhou());
  const auto resumo = f.Matching("Resumo: 4 relógio(s) atendido(s), 2 sem falha, 2 com falha (");
  EXPECT_EQ(resumo.size(), 1u);

  const auto snapshot = board.Current();
  // Once the pass has ended, the board shows it finished with all 4 turns concluded and an end
  // time set.
  EXPECT_FALSE(snapshot->passagem.em_andamento);
  EXPECT_EQ(snapshot->passagem.total, 4);
  EXPECT_EQ(snapshot->passagem.concluidos, 4);
  EXPECT_FALSE(snapshot->ultima_passagem_fim.empty());
  std::vector<std::string> relogios;
  for (const auto& r : snapshot->relogios) {
    EXPECT_EQ(r.etapa, health::TurnStage::kForaDaPassagem) << Utf16ToUtf8(r.saude.idrep);
    relogios.push_back(Utf16ToUtf8(r.saude.idrep) + " " + health::ClockStateName(r.estado) + " " +
                       std::to_string(r.saude.maior_nsr));
  }
  // In list order, whatever order the workers ended in.
  EXPECT_EQ(relogios, (std::vector<std::string>{
                          "00014003750012345 ok 300", "00014003750012346 ok 200",
                          "00014003750012347 instavel 0", "00014003750012348 instavel 0"}));
  // The health table lives in the halvoret_afd database that the workspace provides. One row per
  // served clock gives 4.
  db::Query saude(f.banco);
  saude.SQL.Add(u"select count(*) as n from halvoret_afd.dbo.tbsauderep");
  saude.Open();
  EXPECT_EQ(saude.FieldByName(u"n").AsInteger(), 4);
}

// The page follows a turn while it runs: the records it stores are counted
// as they arrive, not when the turn ends; the instance's counters add up
// pass after pass.
TEST(Pass, BoardCountsRecordsAsTheTurnStoresThem) {
  PassFixture f;
  // Serves one clock at a time, so whenever the callback looks at the board, a single turn is
  // being served.
  testing::ServeOneClockAtATime(f.dir.Path());
  health::StatusBoard board;
  f.fmMain->UsaSituacao(&board, nullptr);
  std::vector<std::string> seen;
  // Runs for every log line, but acts only on the stored-records line. It records the clock at
  // kAtendendo, its records in progress and its records for the day.
  f.fmMain->Memo1.OnAdd([&](const std::u16string& line) {
    if (line.find(u"registro(s) gravado(s), NSR") == std::u16string::npos) return;
    const auto shown = board.Current();
    for (const auto& r : shown->relogios) {
      if (r.etapa != health::TurnStage::kAtendendo) continue;
      seen.push_back(Utf16ToUtf8(r.saude.idrep) + " " + std::to_string(r.registros_em_andamento) +
                     " " + std::to_string(r.saude.registros_hoje));
    }
  });
  f.fmMain->ExecutaPassagem();
  // A second pass lets the counters add up. The callback saw only two lines over both passes, so
  // the second pass stored nothing new. That is why registros stays 300 and 200 while passagens
  // reaches 2, and each failing clock counts 2 falhas, one per pass.
  f.fmMain->ExecutaPassagem();
  f.fmMain->UsaSituacao(nullptr, nullptr);

  // Stored, not yet recorded as the clock's health.
  EXPECT_EQ(seen, (std::vector<std::string>{"00014003750012345 300 0", "00014003750012346 200 0"}));
  const auto snapshot = board.Current();
  EXPECT_EQ(snapshot->passagens_concluidas, 2);
  EXPECT_FALSE(snapshot->proxima_passagem.empty());
  std::vector<std::string> contadores;
  for (const auto& r : snapshot->relogios) {
    EXPECT_EQ(r.registros_em_andamento, 0);
    contadores.push_back(Utf16ToUtf8(r.saude.idrep) + " " + Utf16ToUtf8(r.ip) + ":" +
                         std::to_string(r.porta) + " " + std::to_string(r.contadores.registros) +
                         " " + std::to_string(r.contadores.passagens) + " " +
                         std::to_string(r.contadores.falhas));
  }
  EXPECT_EQ(contadores, (std::vector<std::string>{
                            "00014003750012345 192.168.0.101:3000 300 2 0",
                            "00014003750012346 192.168.0.102:3000 200 2 0",
                            "00014003750012347 192.168.0.103:3000 0 2 2",
                            "00014003750012348 192.168.0.104:3000 0 2 2",
                        }));
}

TEST(Pass, OneClockAtATimeGivesEveryListedClockOneTurnInDatabaseOrder) {
  PassFixture f;
  testing::ServeOneClockAtATime(f.dir.Path());
  f.ReplaceClocks({
      u"('00000000000000030', 'Terceiro', 1, 1, '10.0.0.3', 3000, 'QUELVAR671', 'S', 'N')",
      u"('00000000000000099', 'Outro modelo', 1, 1, '10.0.0.9', 3000, 'OUTRO', 'S', 'N')",
      // Without description, and registered with trailing blanks.
      u"('00000000000000010  ', null, 1, 1, '10.0.0.1', 3000, 'QUELVAR671', 'S', 'N')",
      u"('00000000000000098', 'Inativo', 1, 1, '10.0.0.8', 3000, 'QUELVAR671', 'N', 'N')",
      u"('00000000000000097', 'Local', 1, 1, '10.0.0.7', 3000, 'QUELVAR671', 'S', 'S')",
      u"('00000000000000020', 'Segundo', 2, 3, '10.0.0.2', 3001, 'QUELVAR671', 'S', 'N')",
  });
  std::vector<std::u16string> status_seen;
  f.fmMain->Panel1.OnChange([&](const std::u16string& text) { status_seen.push_back(text); });
  f.fmMain->ExecutaPassagem();

  // Served in database (insertion) order. The null description shows as nothing after " - ", and
  // the trailing blanks of idrep are kept.
  EXPECT_EQ(f.Matching("Verificando: "),
            (std::vector<std::string>{"Verificando: 00000000000000030 - Terceiro",
                                      "Verificando: 00000000000000010   - ",
                                      "Verificando: 00000000000000020 - Segundo"}));
  ASSERT_FALSE(f.View().empty());
  EXPECT_EQ(f.View().back(), "Tudo sincronizado");
  const auto view = f.View();
  // Three served clocks with two blank lines each gives 6.
  EXPECT_EQ(std::count(view.begin(), view.end(), std::string()), 6)
      << "two empty view lines per clock";
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kSincronizado);
  // The listing query is compared byte for byte, including its CRLF line ends and trailing blanks.
  EXPECT_EQ(f.fmMain->Pass().qyRelogios.StatementText(),
            u"select idempresa, idunidade, idrep, descricao, ip, portaip\r\n"
            u"from tbrep \r\n"
            u"where \r\n"
            u"   modeloequipamento = 'QUELVAR671' and \r\n"
            u"   ativo = 'S' and \r\n"
            u"   comunicalocal = 'N'");
  // The panel shows the first clock's status first and is cleared when the pass ends.
  ASSERT_FALSE(status_seen.empty());
  EXPECT_EQ(status_seen.front(), u"Verificando: 00000000000000030 - Terceiro");
  EXPECT_EQ(status_seen.back(), u"");

  // Each turn works on a snapshot of its row, as read.
  const auto& resultados = f.fmMain->ResultadosUltimaPassagem();
  ASSERT_EQ(resultados.size(), 3u);
  // Each result keeps the row as read: idrep with its blanks, and an empty description for the
  // null.
  EXPECT_EQ(resultados[1].idrep, u"00000000000000010  ");
  EXPECT_EQ(resultados[1].descricao, u"");
  EXPECT_EQ(resultados[2].idrep, u"00000000000000020");
  // One message step per clock, so the window shows each new status.
  EXPECT_GE(f.app.message_steps, 3);
}

TEST(Pass, ConnectionFailureKeepsTheViewAndAddsTheDriversMessage) {
  PassFixture f;
  // A first good pass leaves lines in the view, which the failed pass must keep.
  f.fmMain->ExecutaPassagem();
  const auto before = f.fmMain->Memo1.Lines();
  ASSERT_FALSE(before.empty());

  const auto missing = f.dir.Path() / "sem-pasta" / "aplicacao.db";
  // The window reads SISTEMA.INI again for the next pass, so pointing it at a missing folder makes
  // that pass's connection fail.
  testing::WriteText(f.dir.Path() / "SISTEMA.INI",
                     "[config]\nProtocol=sqlite\nDatabase=" + missing.string() + "\n");
  std::string driver_message;
  // The same connection is attempted directly, to get the driver's own message and compare it in
  // full.
  try {
    db::Connection direct;
    direct.Settings.Protocol = u"sqlite";
    direct.Settings.Database = missing.u16string();
    direct.Connect();
  } catch (const db::DatabaseError& e) {
    driver_message = e.what();
  }
  ASSERT_FALSE(driver_message.empty());

  f.fmMain->Panel1.Set(u"último");
  f.fmMain->ExecutaPassagem();
  auto after = f.fmMain->Memo1.Lines();
  // Exactly one line is added. The earlier lines are left unchanged, the panel keeps its text and
  // the timer is enabled again.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(f.View().back(), "Falha ao conectar no banco de dados. Mensagem: " + driver_message);
  EXPECT_EQ(f.fmMain->Panel1.Get(), u"último");
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kFalhaConexao);
  EXPECT_TRUE(f.fmMain->Timer1.Enabled());
}

#ifndef _WIN32
// Passes that cannot run raise one alert, and the next one only after a pass
// has run again; its outcome is logged with the moment the command ended.
TEST(Pass, PassesThatCannotRunAlertOnceUntilOneRuns) {
  PassFixture f;
  // No clocks, so each pass depends only on whether it can connect.
  f.ReplaceClocks({});
  const auto eventos = f.dir.Path() / "eventos.txt";
  // Each alert appends one line "event|idrep|message". A pass alert leaves idrep empty.
  health::AlertRunner alertas("echo \"$QUELVAR_EVENTO|$QUELVAR_IDREP|$QUELVAR_MENSAGEM\" >> '" +
                              eventos.string() + "'");
  f.fmMain->UsaSituacao(nullptr, &alertas);
  const std::string boa = testing::ReadText(f.dir.Path() / "SISTEMA.INI");
  const std::string ruim = "[config]\nProtocol=sqlite\nDatabase=" +
                           (f.dir.Path() / "sem-pasta" / "aplicacao.db").string() + "\n";
  // The sequence is bad, bad, good, bad. The first bad pass alerts, the second stays silent, the
  // good pass re-arms the alert and the last bad pass alerts again, so 2 lines.
  for (const std::string* ini : {&ruim, &ruim, &boa, &ruim}) {
    testing::WriteText(f.dir.Path() / "SISTEMA.INI", *ini);
    f.fmMain->ExecutaPassagem();
  }
  // The alert commands run asynchronously, so the file is read only once the runner is idle.
  ASSERT_TRUE(alertas.WaitIdle(std::chrono::seconds(10)));
  const auto linhas = testing::ReadText(eventos);
  const std::string linha =
      "passagem||Passagem não executada: Falha ao conectar no banco de dados. Mensagem: ";
  ASSERT_EQ(linhas.substr(0, linha.size()), linha) << linhas;
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '\n'), 2) << linhas;
  // Logs the outcomes of the finished alert commands: one "Alerta enviado (passagem)" line per
  // alert.
  f.fmMain->GravaAlertas();
  EXPECT_EQ(f.Matching("Alerta enviado (passagem)").size(), 2u);
  // Detaches the runner before it is destroyed at the end of the scope.
  f.fmMain->UsaSituacao(nullptr, nullptr);
}
#endif

TEST(Pass, FailingClockListEndsThePassWithExcecao) {
  PassFixture f;
  // Without tbrep the listing query fails inside the pass.
  f.Exec(u"drop table tbrep");
  f.fmMain->Timer1.Tag = 10;
  // Calls the timer handler directly, as a tick would. Afterwards Tag is 0 and the timer is
  // enabled again, even though the pass failed.
  f.fmMain->Timer1Timer(f.fmMain->Timer1);
  ASSERT_FALSE(f.View().empty());
  EXPECT_TRUE(f.View().back().starts_with("EXCEÇÃO: ")) << f.View().back();
  EXPECT_NE(f.View().back().find("tbrep"), std::string::npos) << f.View().back();
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kExcecao);
  EXPECT_TRUE(f.fmMain->Timer1.Enabled());
  EXPECT_EQ(f.fmMain->Timer1.Tag, 0);

  // The next pass starts over with a fresh connection.
  f.Exec(
      u"create table tbrep (idempresa integer, idunidade integer, idrep text, descricao text, "
      u"ip text, portaip integer, modeloequipamento text, ativo text, comunicalocal text)");
  // An empty table with the listing query's columns: the next pass connects afresh, clears the
  // view and finds nothing to serve.
  f.fmMain->ExecutaPassagem();
  EXPECT_EQ(f.View(), std::vector<std::string>{"Tudo sincronizado"});
}

TEST(AtualizaStatus, WritesStatusAndServerTimeOfTheTurnsClockOnly) {
  PassFixture f;
  f.SetTime(LocalMoment(2024, 7, 5, 10, 0, 0));
  db::Connection conexao;
  conexao.Settings = f.banco.Settings;
  conexao.Connect();
  const collect::ContextoPassagem contexto{u"halvoret_afd", u"12345678909", nullptr};
  collect::ClockRow row;
  row.idrep = u"00014003750012346";
  collect::TurnoRelogio turno(row, contexto, conexao, f.app, f.fmMain->Pass().Fabrica(), nullptr);

  const auto read = [&f](const std::u16string& idrep) {
    db::Query query(f.banco);
    query.SQL.Add(
        u"select ultimostatus, dhultimostatus, ultimostatus is null as nulo from tbrep "
        u"where idrep = :pidrep");
    query.ParamText(u"pidrep", idrep);
    query.Open();
    return std::vector<std::u16string>{query.FieldByName(u"ultimostatus").AsString(),
                                       query.FieldByName(u"dhultimostatus").AsString(),
                                       query.FieldByName(u"nulo").AsString()};
  };
  // Includes the empty text, which must be stored as an empty string.
  for (const std::u16string status : {u"Coleta", u"", u"Envio funcionários"}) {
    // Resets the stamp to an old value before each call, so each call must write a fresh one.
    f.Exec(u"update tbrep set dhultimostatus = '2000-01-01 00:00:00'");
    turno.AtualizaStatus(status);
    const auto linha = read(u"00014003750012346");
    EXPECT_EQ(linha[0], status);
    EXPECT_EQ(linha[2], u"0") << "the empty text is stored as text, not as null";
    // The database's clock, not the (virtual) clock of the window.
    EXPECT_GT(linha[1], u"2020-") << Utf16ToUtf8(linha[1]);
  }
  EXPECT_EQ(collect::TextoAtualizaStatus(),
            (std::vector<std::u16string>{
                u"update tbrep set dhultimostatus = getdate(), ultimostatus = :pstatus",
                u"where idrep = :pidrep"}));
  // The other clock is untouched: it keeps the old stamp, and its status is still null.
  EXPECT_EQ(read(u"00014003750012345")[1], u"2000-01-01 00:00:00");
  EXPECT_EQ(read(u"00014003750012345")[2], u"1");

  // With its connection closed, the turn's update throws DatabaseError instead of failing
  // silently.
  conexao.Disconnect();
  EXPECT_THROW(turno.AtualizaStatus(u"Coleta"), db::DatabaseError);
}

}  // namespace
}  // namespace quelvar::host
