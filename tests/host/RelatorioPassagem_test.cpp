// The pass's report over a real SQLite pair and a real alert command.
#include "host/pass/RelatorioPassagem.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "host/HostTestSupport.h"
#include "ui/VirtualClock.h"

namespace quelvar::host {
namespace {

using namespace std::chrono_literals;

// Two empty files serve as the SQLite databases. The connection opens aplicacao.db, and the store
// addresses its table through the name afd.
struct RelatorioPassagemTest : ::testing::Test {
  RelatorioPassagemTest() {
    testing::WriteText(dir.Path() / "aplicacao.db", "");
    testing::WriteText(dir.Path() / "afd.db", "");
    connection.Settings.Protocol = u"sqlite";
    connection.Settings.Database = (dir.Path() / "aplicacao.db").u16string();
    connection.Connect();
  }

  // Two clocks; only idrep and descricao are set.
  static std::vector<health::ClockStatus> Lista() {
    std::vector<health::ClockStatus> lista(2);
    lista[0].saude.idrep = u"00014003750012345";
    lista[0].saude.descricao = u"Recepção";
    lista[1].saude.idrep = u"00014003750012347";
    lista[1].saude.descricao = u"Galpão";
    return lista;
  }

  // Builds a served turn whose maior_nsr equals its record count. It sends 2 collaborators on
  // success and none on failure, and a failure carries a two-line message.
  static collect::ResultadoTurno Turno(const health::ClockStatus& relogio, bool falha,
                                       std::int64_t registros) {
    collect::ResultadoTurno turno;
    turno.idrep = relogio.saude.idrep;
    turno.descricao = relogio.saude.descricao;
    turno.atendido = true;
    turno.inicio = std::chrono::system_clock::now();
    turno.registros_gravados = registros;
    turno.maior_nsr = registros;
    turno.colaboradores_enviados = falha ? 0 : 2;
    // Only the first line of a failure reaches the summary.
    turno.falha = falha ? u"Falha ao obter número do coletor: Timeout\r\ndetalhe" : u"";
    return turno;
  }

  // One pass over both clocks; the second fails when asked to.
  std::u16string Passagem(RelatorioPassagem& relatorio, bool segundo_falha) {
    // Opens the pass, then opens and closes each clock's turn in list order before closing the
    // pass. Every TerminaTurno must return no log lines, meaning each health write succeeded. When
    // the second clock fails it stores 0 records, so the pass totals 10.
    const auto lista = Lista();
    relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
    for (size_t i = 0; i < lista.size(); ++i) {
      relatorio.IniciaTurno(lista[i].saude.idrep);
      const bool falha = i == 1 && segundo_falha;
      EXPECT_TRUE(
          relatorio.TerminaTurno(store, Turno(lista[i], falha, falha ? 0 : 10), {}).empty());
    }
    return relatorio.TerminaPassagem(std::chrono::system_clock::now());
  }

  // The application's time, far from the system's: what the report stamps
  // must come from here.
  ui::VirtualClock relogio;
  // Declared before connection, so the folder exists when the constructor body opens the database
  // and is removed only after the connection and store are gone.
  testing::TempDir dir;
  db::Connection connection;
  health::HealthStore store{connection, u"afd"};
};

TEST_F(RelatorioPassagemTest, SummaryNamesTheFailingClocks) {
  health::StatusBoard board;
  // The board, no alert runner, and 3 as the number of failures in a row before an alert.
  RelatorioPassagem relatorio(relogio, {&board, nullptr, 3});
  const std::u16string resumo = Passagem(relatorio, true);
  EXPECT_TRUE(relatorio.HouveFalha());
  // The counts are 2 served, 1 ok and 1 failed, named with only the first line of its message. The
  // 10 records and 2 sent collaborators come from the first clock. The duration uses a decimal
  // comma.
  EXPECT_TRUE(resumo.starts_with(
      u"Resumo: 2 relógio(s) atendido(s), 1 sem falha, 1 com falha (00014003750012347 - "
      u"Galpão: Falha ao obter número do coletor: Timeout); 10 registro(s) gravado(s); "
      u"colaboradores: 2 enviado(s), 0 recusado(s); "
      u"duração 0,"))
      << Utf16ToUtf8(resumo);

  const auto snapshot = board.Current();
  EXPECT_FALSE(snapshot->passagem.em_andamento);
  EXPECT_FALSE(snapshot->ultima_passagem_fim.empty());
  ASSERT_EQ(snapshot->relogios.size(), 2u);
  EXPECT_EQ(snapshot->relogios[0].estado, health::ClockState::kOk);
  // After a single failure the clock shows as kInstavel, not yet failing.
  EXPECT_EQ(snapshot->relogios[1].estado, health::ClockState::kInstavel);
  EXPECT_EQ(snapshot->relogios[1].saude.descricao, u"Galpão");
}

TEST_F(RelatorioPassagemTest, BoardShowsThePassInProgress) {
  health::StatusBoard board;
  RelatorioPassagem relatorio(relogio, {&board, nullptr, 3});
  const auto lista = Lista();
  relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
  // Only the first turn has started, so the second clock is still waiting and none is concluded.
  relatorio.IniciaTurno(lista[0].saude.idrep);
  auto snapshot = board.Current();
  EXPECT_TRUE(snapshot->passagem.em_andamento);
  EXPECT_EQ(snapshot->passagem.total, 2);
  EXPECT_EQ(snapshot->passagem.concluidos, 0);
  EXPECT_EQ(snapshot->relogios[0].etapa, health::TurnStage::kAtendendo);
  EXPECT_EQ(snapshot->relogios[1].etapa, health::TurnStage::kAguardando);

  EXPECT_EQ(snapshot->gerado_em, health::HoraLocal(relogio.Now()));

  // Moving the virtual clock shows that the next stamp follows it too, not the system time.
  relogio.Advance(90s);
  relatorio.TerminaTurno(store, Turno(lista[0], false, 5), {});
  snapshot = board.Current();
  EXPECT_EQ(snapshot->gerado_em, health::HoraLocal(relogio.Now()))
      << "each snapshot is stamped with the application's time";
  EXPECT_EQ(snapshot->passagem.concluidos, 1);
  EXPECT_EQ(snapshot->relogios[0].etapa, health::TurnStage::kConcluido);
  // The concluded turn's 5 records already count in registros_hoje.
  EXPECT_EQ(snapshot->relogios[0].saude.registros_hoje, 5);
}

#ifndef _WIN32
// Three failed passes make one "failing" alert; the pass that answers again
// makes one "recovered"; passes in between make none.
TEST_F(RelatorioPassagemTest, AlertsOnTheThirdFailureAndOnRecovery) {
  const auto eventos = dir.Path() / "eventos.txt";
  {
    health::AlertRunner alertas("echo \"$QUELVAR_EVENTO $QUELVAR_IDREP\" >> '" + eventos.string() +
                                "'");
    // Each pass uses a new report, so the count of failures in a row carries over through the
    // health table. Failures 1 and 2 stay silent, the third alerts "falhando", the fourth stays
    // silent, the first success alerts "recuperado" and the second success stays silent.
    for (const bool falha : {true, true, true, true, false, false}) {
      RelatorioPassagem relatorio(relogio, {nullptr, &alertas, 3});
      Passagem(relatorio, falha);
      EXPECT_EQ(relatorio.HouveFalha(), falha);
    }
    // Waits inside the scope, before the runner is destroyed.
    ASSERT_TRUE(alertas.WaitIdle(10s));
  }
  EXPECT_EQ(testing::ReadText(eventos),
            "falhando 00014003750012347\nrecuperado 00014003750012347\n");
}
#endif

// A clock another instance held is that instance's business; one whose lock
// could not be taken failed before its exchange, and its health says so.
TEST_F(RelatorioPassagemTest, TurnThatNeverReachedItsClockIsRecordedOnlyWhenItFailed) {
  struct Caso {
    const char* nome;
    std::u16string falha;
    bool falhou;
    std::int32_t falhas_seguidas;  // -1: no row
    const char* resumo;
  };
  const Caso casos[] = {
      {"held by another instance", u"", false, -1,
       "Resumo: 0 relógio(s) atendido(s), 0 sem falha, "},
      {"lock could not be taken",
       u"Falha ao reservar o relógio 00014003750012347: Permission denied", true, 1,
       "Resumo: 1 relógio(s) atendido(s), 0 sem falha, 1 com falha (00014003750012347 - "},
  };
  // Each case uses a fresh store, but the same table. The first case writes no row, so the second
  // case starts from none and counts 1 failure.
  for (const auto& caso : casos) {
    health::HealthStore proprio(connection, u"afd");
    RelatorioPassagem relatorio(relogio, {nullptr, nullptr, 3});
    const auto lista = Lista();
    relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
    // No IniciaTurno call: the turn is closed directly, unserved, with no ledger counts.
    auto turno = Turno(lista[1], false, 0);
    turno.atendido = false;
    turno.falha = caso.falha;
    EXPECT_TRUE(relatorio.TerminaTurno(proprio, turno, std::nullopt).empty()) << caso.nome;
    EXPECT_EQ(relatorio.HouveFalha(), caso.falhou) << caso.nome;
    const auto linha = proprio.Le(lista[1].saude.idrep);
    EXPECT_EQ(linha ? linha->falhas_seguidas : -1, caso.falhas_seguidas) << caso.nome;
    if (linha) {
      EXPECT_EQ(linha->ultima_falha, caso.falha);
    }
    const std::string resumo =
        Utf16ToUtf8(relatorio.TerminaPassagem(std::chrono::system_clock::now()));
    EXPECT_TRUE(resumo.starts_with(caso.resumo)) << caso.nome << ": " << resumo;
  }
}

#ifndef _WIN32
// A stop request cut the second clock's turn short: no failure counted, no
// alert, and the summary says the pass was interrupted.
TEST_F(RelatorioPassagemTest, InterruptedTurnIsNoFailure) {
  const auto eventos = dir.Path() / "eventos.txt";
  health::AlertRunner alertas("echo \"$QUELVAR_EVENTO\" >> '" + eventos.string() + "'");
  const auto lista = Lista();
  for (int passagem = 0; passagem < 3; ++passagem) {
    // With a threshold of 1, any counted failure would alert at once. No events file after three
    // passes means none was counted.
    RelatorioPassagem relatorio(relogio, {nullptr, &alertas, 1});
    relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
    relatorio.TerminaTurno(store, Turno(lista[0], false, 4), health::LedgerCounts{});
    auto turno = Turno(lista[1], true, 2);
    turno.falha = u"Falha ao coletar: Parada solicitada";
    turno.interrompido = true;
    relatorio.TerminaTurno(store, turno, health::LedgerCounts{});
    EXPECT_FALSE(relatorio.HouveFalha());
    const std::string resumo =
        Utf16ToUtf8(relatorio.TerminaPassagem(std::chrono::system_clock::now(), true));
    EXPECT_TRUE(resumo.starts_with(
        "Resumo (passagem interrompida): 2 relógio(s) atendido(s), 1 sem falha, 0 com falha, 1 "
        "interrompido(s) (00014003750012347 - Galpão); 6 registro(s) gravado(s);"))
        << resumo;
  }
  ASSERT_TRUE(alertas.WaitIdle(10s));
  EXPECT_FALSE(std::filesystem::exists(eventos)) << testing::ReadText(eventos);
  const auto linha = store.Le(lista[1].saude.idrep);
  ASSERT_TRUE(linha.has_value());
  EXPECT_EQ(linha->falhas_seguidas, 0);
  EXPECT_EQ(linha->ultima_falha, u"");
  EXPECT_EQ(linha->ultimo_sucesso, u"") << "an interrupted turn is no success either";
  // Each pass's interrupted turn stored 2 records, and three passes give 6.
  EXPECT_EQ(linha->registros_hoje, 6) << "what it stored counts";
}

// The health table takes no writes (its database read-only, say): each
// failure is logged and named in the summary, the health is kept for the
// run, and the alert still goes: at `falhasalerta` failures in a row, or at
// once when the table's last attempt is already overdue, as readers of the
// table then see it.
TEST_F(RelatorioPassagemTest, HealthTheTableCannotTakeStillAlerts) {
  struct Caso {
    const char* nome;
    std::chrono::minutes idade;  // of the table's last attempt
    std::vector<int> alerta_na_passagem;
  };
  const Caso casos[] = {{"recent attempt", std::chrono::minutes(1), {3}},
                        {"overdue attempt", std::chrono::minutes(45), {1}}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    testing::TempDir pasta;
    testing::WriteText(pasta.Path() / "aplicacao.db", "");
    testing::WriteText(pasta.Path() / "afd.db", "");
    db::Connection conexao;
    conexao.Settings.Protocol = u"sqlite";
    conexao.Settings.Database = (pasta.Path() / "aplicacao.db").u16string();
    conexao.Connect();
    // Each case has its own folder, connection, table and alert file, so case results do not mix.
    health::HealthStore tabela(conexao, u"afd");
    const auto lista = Lista();
    // A successful earlier turn, dated idade before now, leaves a health row whose last attempt is
    // that old.
    auto anterior = Turno(lista[1], false, 5);
    anterior.inicio -= caso.idade;
    tabela.Grava(health::AplicaTurno(std::nullopt, anterior, health::LedgerCounts{}));
    // From here on, any update to tbsauderep aborts, so writes to the existing row fail.
    db::Query trava(conexao);
    trava.SQL.Add(
        u"create trigger afd.somente_leitura before update on tbsauderep "
        u"begin select raise(abort, 'attempt to write a readonly database'); end");
    trava.ExecSQL();

    const auto eventos = pasta.Path() / "eventos.txt";
    health::AlertRunner alertas("echo \"$QUELVAR_EVENTO\" >> '" + eventos.string() + "'");
    // Shared by every report below, so health that could not be written carries over from pass to
    // pass.
    SaudeNaoGravada nao_gravada;
    std::vector<int> alertas_em;
    for (int passagem = 1; passagem <= 4; ++passagem) {
      // Each of the four passes has one failing turn, and each returns one log line for the failed
      // write.
      RelatorioPassagem relatorio(relogio, {nullptr, &alertas, 3, 10, &nao_gravada});
      relatorio.IniciaPassagem({lista[1]}, std::chrono::system_clock::now());
      const auto linhas =
          relatorio.TerminaTurno(tabela, Turno(lista[1], true, 0), health::LedgerCounts{});
      ASSERT_EQ(linhas.size(), 1u);
      EXPECT_TRUE(
          linhas[0].starts_with(u"Falha ao gravar a situação do relógio 00014003750012347: "
                                u"Erro do SQLite: attempt to write a readonly database"))
          << Utf16ToUtf8(linhas[0]);
      const std::string resumo =
          Utf16ToUtf8(relatorio.TerminaPassagem(std::chrono::system_clock::now()));
      EXPECT_TRUE(
          resumo.ends_with("; situação não gravada: 1 relógio(s) (00014003750012347 - "
                           "Galpão)"))
          << resumo;
      ASSERT_TRUE(alertas.WaitIdle(10s));
      if (std::filesystem::exists(eventos)) {
        alertas_em.push_back(passagem);
        std::filesystem::remove(eventos);
      }
    }
    // A recent attempt alerts at the third failure. A 45-minute-old attempt alerts at the first.
    EXPECT_EQ(alertas_em, caso.alerta_na_passagem);
    EXPECT_EQ(tabela.Le(lista[1].saude.idrep)->falhas_seguidas, 0) << "the table as it was";

    // Writable again: the health kept for the run reaches it.
    trava.SQL.Clear();
    trava.SQL.Add(u"drop trigger afd.somente_leitura");
    trava.ExecSQL();
    RelatorioPassagem relatorio(relogio, {nullptr, &alertas, 3, 10, &nao_gravada});
    relatorio.IniciaPassagem({lista[1]}, std::chrono::system_clock::now());
    EXPECT_TRUE(
        relatorio.TerminaTurno(tabela, Turno(lista[1], true, 0), health::LedgerCounts{}).empty());
    EXPECT_GE(tabela.Le(lista[1].saude.idrep)->falhas_seguidas, 5);
    EXPECT_TRUE(nao_gravada.empty());
  }
}
#endif

TEST_F(RelatorioPassagemTest, RecordingFailureIsALogLineNotAnEndOfThePass) {
  // A store aimed at a database name that was never created, so its write fails.
  health::HealthStore inalcancavel(connection, u"nao_existe");
  RelatorioPassagem relatorio(relogio, {nullptr, nullptr, 3});
  const auto lista = Lista();
  relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
  // The failed write comes back as a single log line; the call does not throw.
  const auto linhas = relatorio.TerminaTurno(inalcancavel, Turno(lista[0], false, 1), {});
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_TRUE(linhas[0].starts_with(u"Falha ao gravar a situação do relógio 00014003750012345: "))
      << Utf16ToUtf8(linhas[0]);
}

}  // namespace
}  // namespace quelvar::host
