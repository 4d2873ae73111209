// Several clocks served at once by the real executable: killed runs, two
// processes on one workspace, a stop during a stuck clock, and the same
// outcome whatever the number of workers.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "host/HostTestSupport.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

#ifndef _WIN32

using namespace std::chrono_literals;
using testing::Bancos;
using testing::ContaEntregas;
using testing::Contem;
using testing::Entregas;
using testing::Inicia;
using testing::Linhas;
using testing::Passa;
using testing::WaitFor;

// The demo's first three registered clocks; the fourth has no simulated
// clock in these fleets and times out at once.
const std::vector<std::u16string> kRelogios = {u"00014003750012345", u"00014003750012346",
                                               u"00014003750012347"};

struct Frota {
  int registros = 60;
  int atraso_ms = 0;
  bool primeiro_preso = false;  // the first clock's records never become ready
};

// Writes the fleet file into dir and makes the workspace on it.
std::filesystem::path PreparaFrota(const std::filesystem::path& dir, const Frota& frota) {
  const auto arquivo = dir / "frota.json";
  std::ofstream out(arquivo);
  out << R"({"relogios": [)";
  for (size_t i = 0; i < kRelogios.size(); ++i) {
    out << (i ? "," : "") << R"({"endereco": "192.168.0.10)" << i + 1
        << R"(", "porta": 3000, "numeroSerie": ")" << Utf16ToUtf8(kRelogios[i])
        << R"(", "versaoFirmware": "5.02",
      "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
      "registros": {"quantidade": )"
        << frota.registros << R"(, "inicio": "2026-11-02T07:00"},
      "falhas": {"atrasoMs": )"
        << frota.atraso_ms << (i == 0 && frota.primeiro_preso ? R"(, "coletaPresa": true)" : "")
        << "}}";
  }
  out << "]}";
  out.close();
  testing::MakeWorkspace(dir, arquivo);
  return arquivo;
}

Linhas Registros(const std::filesystem::path& frota, size_t relogio) {
  return testing::Registros(frota, u"192.168.0.10" + ToU16(relogio + 1));
}

// Every record of every clock once in its AFD table, in NSR order, and handed
// to the procedure exactly once.
void ConfereColeta(Bancos& bancos, const std::filesystem::path& frota) {
  for (size_t i = 0; i < kRelogios.size(); ++i) {
    SCOPED_TRACE(Utf16ToUtf8(kRelogios[i]));
    const Linhas registros = Registros(frota, i);
    EXPECT_EQ(bancos.Afd(kRelogios[i]), registros);
    std::map<std::u16string, int> esperado;
    for (const auto& linha : registros) esperado[linha] = 1;
    EXPECT_EQ(Entregas(bancos, kRelogios[i]), esperado);
  }
}

// Kills land at any moment, in a COMMIT too: on SQLite a transaction over the
// application's file and the AFD file commits the two one after the other,
// and a kill between them must neither lose a record nor hand it over twice.
// Records arrive back to back, so that most kills fall among commits. Both
// ways to the files: the embedded backend and the SQLite ODBC driver.
class MortesAleatorias : public ::testing::TestWithParam<bool> {};

TEST_P(MortesAleatorias, AHundredKillsThenARunLeaveEveryRecordStoredAndHandedOverOnce) {
  if (GetParam()) {
    if (const std::string motivo = testing::UseTestOdbcDrivers(); !motivo.empty()) {
      GTEST_SKIP() << motivo;
    }
  }
  testing::TempDir dir;
  const auto frota = PreparaFrota(dir.Path(), {.registros = 20000, .atraso_ms = 0});
  if (GetParam()) testing::UseOdbc(dir.Path());
  Bancos bancos(dir.Path());
  ContaEntregas(bancos);

  std::mt19937 aleatorio(std::random_device{}());
  std::uniform_int_distribution<int> momento(30, 500);
  std::string momentos;
  for (int i = 0; i < 100; ++i) {
    const int ms = momento(aleatorio);
    momentos += std::to_string(ms) + " ";
    const pid_t pid = Inicia(dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  SCOPED_TRACE("killed after (ms): " + momentos);
  const std::string ultima = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(ultima, u"Tudo sincronizado"));
  ConfereColeta(bancos, frota);
}

INSTANTIATE_TEST_SUITE_P(Frota, MortesAleatorias, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "odbc" : "sqlite"; });

// The guarantees below hold on both ways to the files as well.
class FrotaNosDoisBancos : public ::testing::TestWithParam<bool> {
 protected:
  // Skips the case where the ODBC drivers are missing; true when it may run.
  bool Prepara(const std::filesystem::path& dir) {
    if (!GetParam()) return true;
    if (const std::string motivo = testing::UseTestOdbcDrivers(); !motivo.empty()) {
      motivo_ = motivo;
      return false;
    }
    testing::UseOdbc(dir);
    return true;
  }
  std::string motivo_;
};

// Two instances on one workspace, one of them killed at a random moment,
// round after round: whoever holds a clock, every record ends up stored and
// handed over once.
TEST_P(FrotaNosDoisBancos,
       TwentyRoundsOfTwoInstancesWithOneKilledLeaveEveryRecordStoredAndHandedOverOnce) {
  testing::TempDir dir;
  const auto frota = PreparaFrota(dir.Path(), {.registros = 1500, .atraso_ms = 1});
  if (!Prepara(dir.Path())) GTEST_SKIP() << motivo_;
  Bancos bancos(dir.Path());
  ContaEntregas(bancos);

  std::mt19937 aleatorio(std::random_device{}());
  std::uniform_int_distribution<int> momento(30, 600);
  std::string momentos;
  for (int i = 0; i < 20; ++i) {
    const int ms = momento(aleatorio);
    momentos += std::to_string(ms) + " ";
    const pid_t morto = Inicia(dir.Path(), {"--once"}, "saida1.txt");
    const pid_t vivo = Inicia(dir.Path(), {"--once"}, "saida2.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(morto, SIGKILL);
    waitpid(morto, nullptr, 0);
    const int codigo = WaitFor(vivo, 60s);
    EXPECT_TRUE(codigo == 0 || codigo == testing::kPassagemComFalha) << codigo;
  }
  SCOPED_TRACE("one killed after (ms): " + momentos);
  const std::string ultima = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(ultima, u"Tudo sincronizado"));
  ConfereColeta(bancos, frota);
}

TEST(Frota, TwoProcessesOnOneWorkspaceShareTheClocksAndHandEachRecordOverOnce) {
  testing::TempDir dir;
  // Turns of about a second: the two processes meet on every clock.
  const auto frota = PreparaFrota(dir.Path(), {.registros = 40, .atraso_ms = 6});
  Bancos bancos(dir.Path());
  ContaEntregas(bancos);

  const pid_t primeiro = Inicia(dir.Path(), {"--once"}, "saida1.txt");
  const pid_t segundo = Inicia(dir.Path(), {"--once"}, "saida2.txt");
  // The fourth clock fails at once: whichever process meets it unlocked
  // serves it and fails; the other may find it locked and leave it.
  const int codigos[] = {WaitFor(primeiro, 30s), WaitFor(segundo, 30s)};
  for (const int codigo : codigos) EXPECT_TRUE(codigo == 0 || codigo == testing::kPassagemComFalha);
  EXPECT_TRUE(codigos[0] == testing::kPassagemComFalha || codigos[1] == testing::kPassagemComFalha);
  const std::string saidas[] = {testing::ReadText(dir.Path() / "saida1.txt"),
                                testing::ReadText(dir.Path() / "saida2.txt")};
  for (const auto& idrep : kRelogios) {
    const std::u16string deixado = u"Relógio em atendimento por outra instância: " + idrep;
    // One process served the clock, the other left it.
    EXPECT_NE(Contem(saidas[0], deixado), Contem(saidas[1], deixado)) << Utf16ToUtf8(idrep);
  }
  ConfereColeta(bancos, frota);
}

TEST(Frota, SigtermDuringAStuckClockEndsTheRunWithinTwoSecondsAsAStoppedPass) {
  testing::TempDir dir;
  PreparaFrota(dir.Path(), {.registros = 20, .primeiro_preso = true});
  Bancos bancos(dir.Path());

  const pid_t pid = Inicia(dir.Path());
  // The stuck clock's status reads "Coleta" once its first record is asked
  // for: from then on its worker only polls.
  const std::u16string status =
      u"select coalesce(ultimostatus, '') as v from tbrep where idrep = '" + kRelogios[0] + u"'";
  for (auto limite = std::chrono::steady_clock::now() + 20s;
       bancos.Coluna(status) != Linhas{u"Coleta"} && std::chrono::steady_clock::now() < limite;
       std::this_thread::sleep_for(20ms)) {
  }
  ASSERT_EQ(bancos.Coluna(status), Linhas{u"Coleta"});
  std::this_thread::sleep_for(300ms);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const auto pedido = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitFor(pid, 10s), 128 + SIGTERM);
  EXPECT_LE(std::chrono::steady_clock::now() - pedido, 2s);
  const std::string saida = testing::ReadText(dir.Path() / "saida.txt");
  EXPECT_FALSE(Contem(saida, u"Tudo sincronizado")) << saida;
  // The stuck clock's turn was cut short by the stop: interrupted, no failure.
  EXPECT_TRUE(Contem(saida, u"1 interrompido(s) (" + kRelogios[0] + u" - ")) << saida;
  EXPECT_EQ(bancos.Coluna(u"select falhasseguidas as v from halvoret_afd.dbo.tbsauderep "
                          u"where idrep = '" +
                          kRelogios[0] + u"'"),
            Linhas{u"0"});
}

// Another program holding the AFD database's write lock makes every write
// wait; a stop must not wait with it, however many statements are left.
TEST_P(FrotaNosDoisBancos,
       SigtermWhileAnotherProgramHoldsTheAfdDatabaseEndsTheRunWithinTwoSeconds) {
  testing::TempDir dir;
  const auto frota = PreparaFrota(dir.Path(), {.registros = 20});
  if (!Prepara(dir.Path())) GTEST_SKIP() << motivo_;
  {
    db::Connection outro;
    outro.Settings.Protocol = u"sqlite";
    outro.Settings.Database = U16((dir.Path() / "halvoret_afd.db").string());
    outro.Connect();
    outro.StartTransaction();  // takes the write lock and keeps it
    const pid_t pid = Inicia(dir.Path());
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto pedido = std::chrono::steady_clock::now();
    EXPECT_NE(WaitFor(pid, 20s), -1);
    EXPECT_LE(std::chrono::steady_clock::now() - pedido, 2s);
    outro.Rollback();
  }
  // Nothing was lost meanwhile: the next pass collects every record once.
  Bancos bancos(dir.Path());
  ContaEntregas(bancos);
  Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  ConfereColeta(bancos, frota);
}

INSTANTIATE_TEST_SUITE_P(Frota, FrotaNosDoisBancos, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "odbc" : "sqlite"; });

// What a demo pass leaves in both databases, times and generated keys apart.
Linhas Estado(const std::filesystem::path& dir) {
  Bancos bancos(dir);
  const auto consulta = [&](const std::u16string& rotulo, const std::u16string& sql) {
    Linhas linhas;
    for (auto& linha : bancos.Coluna(sql)) linhas.push_back(rotulo + u": " + linha);
    return linhas;
  };
  Linhas estado = consulta(u"tbrep",
                           u"select idrep || '|' || coalesce(ultimostatus, '-') as v "
                           u"from tbrep order by idrep");
  const auto junta = [&](Linhas mais) { estado.insert(estado.end(), mais.begin(), mais.end()); };
  junta(consulta(u"tbmarcacao",
                 u"select idempresa || '|' || idunidade || '|' || idrep || '|' || nsr || '|' || "
                 u"datahora || '|' || identificador || '|' || linha as v from tbmarcacao "
                 u"order by idrep, nsr"));
  junta(consulta(u"tbcolabrep",
                 u"select idempresa || '|' || idrep || '|' || pis || '|' || "
                 u"coalesce(autorizado, '-') as v from tbcolabrep order by idempresa, idrep, pis"));
  const Linhas tabelas = bancos.Coluna(
      u"select name as v from halvoret_afd.dbo.sqlite_master where type = 'table' order by name");
  // With several clocks at once the pass makes every new clock's AFD table
  // before the turns, also for a clock that then fails: an empty one holds
  // nothing.
  std::u16string nomes;
  for (const auto& tabela : tabelas) {
    const bool vazia =
        tabela.rfind(u"tbafd_", 0) == 0 &&
        bancos.Coluna(u"select count(*) as v from halvoret_afd.dbo." + tabela) == Linhas{u"0"};
    if (!vazia) nomes += (nomes.empty() ? u"" : u",") + tabela;
  }
  estado.push_back(u"tabelas AFD: " + nomes);
  for (const auto& tabela : tabelas) {
    std::u16string colunas;
    if (tabela.rfind(u"tbafd_", 0) == 0) {
      colunas = u"nsr || '|' || tiporeg || '|' || conteudo || '|' || importado";
    } else if (tabela.rfind(u"tbenviorep_", 0) == 0) {
      colunas =
          u"pis || '|' || quote(enviar) || '|' || quote(estanorep) || '|' || "
          u"quote(repcolaborador) || '|' || quote(filtrorep) || '|' || quote(gruporep)";
    } else if (tabela.rfind(u"tbhstoperacao_", 0) == 0) {
      colunas =
          u"quote(idempresa) || '|' || quote(pis) || '|' || quote(operacao) || '|' || "
          u"quote(retorno) || '|' || quote(origem)";
    } else {
      continue;
    }
    junta(consulta(tabela, u"select " + colunas + u" as v from halvoret_afd.dbo." + tabela +
                               u" order by rowid"));
  }
  return estado;
}

TEST(Frota, FourClocksAtOnceLeaveTheDemoDatabasesAsOneAtATimeDoes) {
  testing::TempDir um;
  testing::TempDir quatro;
  testing::MakeWorkspace(um.Path());
  testing::MakeWorkspace(quatro.Path());
  testing::ServeOneClockAtATime(um.Path());
  testing::AddSetting(quatro.Path(), "relogiossimultaneos=4");
  Passa(um.Path(), {"--once"}, testing::kPassagemComFalha);
  Passa(quatro.Path(), {"--once"}, testing::kPassagemComFalha);
  Linhas esperado = Estado(um.Path());
  // The demo collects punches and sends employees: both must be there to compare.
  ASSERT_GT(esperado.size(), 500u);
  Linhas obtido = Estado(quatro.Path());
  // Served at once, clocks write in another order: the rows count, not where
  // they landed.
  std::sort(esperado.begin(), esperado.end());
  std::sort(obtido.begin(), obtido.end());
  std::vector<std::u16string> so_um, so_quatro;
  std::set_difference(esperado.begin(), esperado.end(), obtido.begin(), obtido.end(),
                      std::back_inserter(so_um));
  std::set_difference(obtido.begin(), obtido.end(), esperado.begin(), esperado.end(),
                      std::back_inserter(so_quatro));
  EXPECT_EQ(so_um, Linhas{});
  EXPECT_EQ(so_quatro, Linhas{});
}

#endif

}  // namespace
}  // namespace quelvar
