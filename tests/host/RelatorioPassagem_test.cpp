// The pass's report over a real SQLite pair and a real alert command.
#include "host/RelatorioPassagem.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "host/HostTestSupport.h"

namespace quelvar::host {
namespace {

using namespace std::chrono_literals;

struct RelatorioPassagemTest : ::testing::Test {
  RelatorioPassagemTest() {
    testing::WriteText(dir.Path() / "aplicacao.db", "");
    testing::WriteText(dir.Path() / "afd.db", "");
    connection.Settings.Protocol = u"sqlite";
    connection.Settings.Database = (dir.Path() / "aplicacao.db").u16string();
    connection.Connect();
  }

  static std::vector<health::ClockStatus> Lista() {
    std::vector<health::ClockStatus> lista(2);
    lista[0].saude.idrep = u"00014003750012345";
    lista[0].saude.descricao = u"Recepção";
    lista[1].saude.idrep = u"00014003750012347";
    lista[1].saude.descricao = u"Galpão";
    return lista;
  }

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

  testing::TempDir dir;
  db::Connection connection;
  health::HealthStore store{connection, u"afd"};
};

TEST_F(RelatorioPassagemTest, SummaryNamesTheFailingClocks) {
  health::StatusBoard board;
  RelatorioPassagem relatorio(&board, nullptr, 3);
  const std::u16string resumo = Passagem(relatorio, true);
  EXPECT_TRUE(relatorio.HouveFalha());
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
  EXPECT_EQ(snapshot->relogios[1].estado, health::ClockState::kInstavel);
  EXPECT_EQ(snapshot->relogios[1].saude.descricao, u"Galpão");
}

TEST_F(RelatorioPassagemTest, BoardShowsThePassInProgress) {
  health::StatusBoard board;
  RelatorioPassagem relatorio(&board, nullptr, 3);
  const auto lista = Lista();
  relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
  relatorio.IniciaTurno(lista[0].saude.idrep);
  auto snapshot = board.Current();
  EXPECT_TRUE(snapshot->passagem.em_andamento);
  EXPECT_EQ(snapshot->passagem.total, 2);
  EXPECT_EQ(snapshot->passagem.concluidos, 0);
  EXPECT_EQ(snapshot->relogios[0].etapa, health::TurnStage::kAtendendo);
  EXPECT_EQ(snapshot->relogios[1].etapa, health::TurnStage::kAguardando);

  relatorio.TerminaTurno(store, Turno(lista[0], false, 5), {});
  snapshot = board.Current();
  EXPECT_EQ(snapshot->passagem.concluidos, 1);
  EXPECT_EQ(snapshot->relogios[0].etapa, health::TurnStage::kConcluido);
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
    for (const bool falha : {true, true, true, true, false, false}) {
      RelatorioPassagem relatorio(nullptr, &alertas, 3);
      Passagem(relatorio, falha);
      EXPECT_EQ(relatorio.HouveFalha(), falha);
    }
    ASSERT_TRUE(alertas.WaitIdle(10s));
  }
  EXPECT_EQ(testing::ReadText(eventos),
            "falhando 00014003750012347\nrecuperado 00014003750012347\n");
}
#endif

TEST_F(RelatorioPassagemTest, TurnNotServedIsNeverRecordedAndFailsOnlyWhenItCouldNotReserve) {
  struct Caso {
    const char* nome;
    std::u16string falha;
    bool falhou;
    const char* resumo;
  };
  const Caso casos[] = {
      {"held by another instance", u"", false, "Resumo: 0 relógio(s) atendido(s), 0 sem falha, "},
      {"lock could not be taken", u"Falha ao reservar o relógio 00014003750012347: disk I/O error",
       true, "Resumo: 1 relógio(s) atendido(s), 0 sem falha, 1 com falha (00014003750012347 - "},
  };
  for (const auto& caso : casos) {
    RelatorioPassagem relatorio(nullptr, nullptr, 3);
    const auto lista = Lista();
    relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
    auto turno = Turno(lista[1], false, 0);
    turno.atendido = false;
    turno.falha = caso.falha;
    EXPECT_TRUE(relatorio.TerminaTurno(store, turno, {}).empty()) << caso.nome;
    EXPECT_EQ(relatorio.HouveFalha(), caso.falhou) << caso.nome;
    EXPECT_FALSE(store.Le(lista[1].saude.idrep).has_value()) << caso.nome;
    const std::string resumo =
        Utf16ToUtf8(relatorio.TerminaPassagem(std::chrono::system_clock::now()));
    EXPECT_TRUE(resumo.starts_with(caso.resumo)) << caso.nome << ": " << resumo;
  }
}

TEST_F(RelatorioPassagemTest, RecordingFailureIsALogLineNotAnEndOfThePass) {
  health::HealthStore inalcancavel(connection, u"nao_existe");
  RelatorioPassagem relatorio(nullptr, nullptr, 3);
  const auto lista = Lista();
  relatorio.IniciaPassagem(lista, std::chrono::system_clock::now());
  const auto linhas = relatorio.TerminaTurno(inalcancavel, Turno(lista[0], false, 1), {});
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_TRUE(linhas[0].starts_with(u"Falha ao gravar a situação do relógio 00014003750012345: "))
      << Utf16ToUtf8(linhas[0]);
}

}  // namespace
}  // namespace quelvar::host
