// What a pass over the demo reports beyond its log: the exit status, the
// summary line, the health table, `quelvar status` and the alert command.
#include <gtest/gtest.h>

// The executable runs as a child process: Linux only.
#ifndef _WIN32
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "e2e/Passagem.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

// idrep -> "falhasseguidas|maiornsr|registrosultimapassagem" of the health table.
std::map<std::string, std::string> Saude(const std::filesystem::path& dir) {
  Bancos bancos(dir);
  std::map<std::string, std::string> linhas;
  for (const auto& linha :
       bancos.Coluna(u"select idrep || ' ' || falhasseguidas || '|' || maiornsr || '|' || "
                     u"registrosultimapassagem as v from halvoret_afd.dbo.tbsauderep")) {
    const std::string texto = Utf16ToUtf8(linha);
    linhas[texto.substr(0, texto.find(' '))] = texto.substr(texto.find(' ') + 1);
  }
  return linhas;
}

// idrep -> "estado|maior_nsr" of `quelvar status --json`.
std::map<std::string, std::string> Status(const std::filesystem::path& dir, int codigo) {
  const ProcessRun run = Quelvar(dir, "status --json");
  EXPECT_EQ(run.status, codigo) << run.output;
  std::map<std::string, std::string> estados;
  const auto json = nlohmann::json::parse(run.output, nullptr, false);
  if (json.is_discarded()) {
    ADD_FAILURE() << run.output;
    return estados;
  }
  EXPECT_FALSE(json["passagem"]["em_andamento"].get<bool>());
  for (const auto& r : json["relogios"]) {
    estados[r["idrep"].get<std::string>()] =
        r["estado"].get<std::string>() + "|" + std::to_string(r["maior_nsr"].get<long long>());
  }
  return estados;
}

TEST(SaudePassagem, DemoPassExitsTwoAndHealthStatusAndAlertsAgree) {
  TempDir dir;
  MakeWorkspace(dir.Path());
  ServeOneClockAtATime(dir.Path());
  AddSetting(dir.Path(), "falhasalerta=2");
  const auto alertas = dir.Path() / "alertas.txt";
  AddSetting(dir.Path(),
             "comandoalerta=echo \"$QUELVAR_EVENTO $QUELVAR_IDREP\" >> " + Quoted(alertas));

  const std::string primeira = Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  const std::string sem_horas =
      std::regex_replace(primeira, std::regex(R"(\d\d:\d\d:\d\d,\d{3} - )"), "");
  // The summary names the failing clocks with their reasons and comes just
  // before the last line.
  const std::string resumo =
      "Resumo: 4 relógio(s) atendido(s), 2 sem falha, 2 com falha (00014003750012347 - Galpão: "
      "Falha ao obter número do coletor: Timeout; 00014003750012348 - Escritório: Número do rep "
      "identificado é diferente do cadastrado: 00014003750012348/00014003750099999); 500 "
      "registro(s) gravado(s); colaboradores: 6 enviado(s), 1 recusado(s); duração ";
  const size_t em = sem_horas.rfind(resumo);
  ASSERT_NE(em, std::string::npos) << sem_horas;
  EXPECT_TRUE(std::regex_match(sem_horas.substr(em + resumo.size()),
                               std::regex("\\d+,\\d s\nTudo sincronizado\n")))
      << sem_horas.substr(em);
  EXPECT_TRUE(Contem(primeira, u"Coleta realizada!\n") &&
              Contem(primeira, u" - 300 registro(s) gravado(s), NSR 1 a 300\n") &&
              Contem(primeira, u" - 200 registro(s) gravado(s), NSR 1 a 200\n"))
      << primeira;
  const std::map<std::string, std::string> primeira_saude = {{"00014003750012345", "0|300|300"},
                                                             {"00014003750012346", "0|200|200"},
                                                             {"00014003750012347", "1|0|0"},
                                                             {"00014003750012348", "1|0|0"}};
  EXPECT_EQ(Saude(dir.Path()), primeira_saude);
  // One failure is not yet falhasalerta: nothing needs an administrator.
  const std::map<std::string, std::string> primeiro_status = {{"00014003750012345", "ok|300"},
                                                              {"00014003750012346", "ok|200"},
                                                              {"00014003750012347", "instavel|0"},
                                                              {"00014003750012348", "instavel|0"}};
  EXPECT_EQ(Status(dir.Path(), 0), primeiro_status);
  EXPECT_FALSE(std::filesystem::exists(alertas));

  // The second failure in a row alerts once per clock, before the run ends.
  const std::string segunda = Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  EXPECT_TRUE(Contem(segunda, u"Nenhum registro novo\n")) << segunda;
  EXPECT_EQ(ReadText(alertas), "falhando 00014003750012347\nfalhando 00014003750012348\n");
  EXPECT_TRUE(Contem(segunda, u"Alerta enviado (falhando, 00014003750012347)")) << segunda;
  const std::map<std::string, std::string> segunda_saude = {{"00014003750012345", "0|300|0"},
                                                            {"00014003750012346", "0|200|0"},
                                                            {"00014003750012347", "2|0|0"},
                                                            {"00014003750012348", "2|0|0"}};
  EXPECT_EQ(Saude(dir.Path()), segunda_saude);
  const std::map<std::string, std::string> segundo_status = {{"00014003750012345", "ok|300"},
                                                             {"00014003750012346", "ok|200"},
                                                             {"00014003750012347", "falhando|0"},
                                                             {"00014003750012348", "falhando|0"}};
  EXPECT_EQ(Status(dir.Path(), 2), segundo_status);
}

// The lines of a failure recorded in the health table, by idrep.
std::map<std::string, std::string> UltimasFalhas(const std::filesystem::path& dir) {
  Bancos bancos(dir);
  std::map<std::string, std::string> falhas;
  for (const auto& linha : bancos.Coluna(u"select idrep || ' ' || coalesce(ultimafalha, '') as v "
                                         u"from halvoret_afd.dbo.tbsauderep")) {
    const std::string texto = Utf16ToUtf8(linha);
    falhas[texto.substr(0, texto.find(' '))] = texto.substr(texto.find(' ') + 1);
  }
  return falhas;
}

// Makes a SQLite database read-only for every user, root included (whom file
// permissions do not stop): a write version above 2 in its header tells
// SQLite to read the file and never write it. Permissions are taken away as
// well, as an administrator would.
void SomenteLeitura(const std::filesystem::path& banco) {
  ASSERT_FALSE(std::filesystem::exists(banco.string() + "-wal") &&
               std::filesystem::file_size(banco.string() + "-wal") > 0)
      << "a write still in the WAL would be lost";
  std::fstream arquivo(banco, std::ios::in | std::ios::out | std::ios::binary);
  arquivo.seekp(18);
  arquivo.put(3);
  arquivo.close();
  std::filesystem::permissions(banco,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

const std::string kDemo[] = {"00014003750012345", "00014003750012346", "00014003750012347",
                             "00014003750012348"};

// Failures before or around the exchange with the clock: the database that
// takes the records and the health refuses writes. Nothing can be recorded,
// yet the run logs it, sums it up, alerts, and `status` shows the clocks as
// failing once their last recorded attempt is overdue.
TEST(SaudePassagem, ReadOnlyAfdDatabaseIsLoggedAlertedAndShownAsFailing) {
  TempDir dir;
  MakeWorkspace(dir.Path());
  ServeOneClockAtATime(dir.Path());
  AddSetting(dir.Path(), "falhasalerta=3");
  const auto alertas = dir.Path() / "alertas.txt";
  AddSetting(dir.Path(),
             "comandoalerta=echo \"$QUELVAR_EVENTO $QUELVAR_IDREP\" >> " + Quoted(alertas));
  Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  EXPECT_EQ(Status(dir.Path(), 0).at(kDemo[0]), "ok|300");

  // The last pass that could record began an hour ago (temposinc 10).
  Bancos(dir.Path())
      .Executa(
          u"update halvoret_afd.dbo.tbsauderep set "
          u"dhultimatentativa = datetime(dhultimatentativa, '-1 hour')");
  SomenteLeitura(dir.Path() / "halvoret_afd.db");

  const std::string saida = Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  for (const auto& idrep : kDemo) {
    EXPECT_TRUE(Contem(saida, u"Falha ao gravar a situação do relógio " + U16(idrep) +
                                  u": Erro do SQLite: attempt to write a readonly database"))
        << idrep << "\n"
        << saida;
  }
  EXPECT_TRUE(Contem(saida, u"; situação não gravada: 4 relógio(s) (00014003750012345 - "))
      << saida;
  // The two clocks that fail alert at once: their failures have gone
  // unrecorded for longer than two intervals.
  EXPECT_EQ(ReadText(alertas), "falhando 00014003750012347\nfalhando 00014003750012348\n");
  EXPECT_TRUE(Contem(saida, u"Alerta enviado (falhando, 00014003750012348)")) << saida;

  // Nothing recorded since: every clock is overdue, hence failing.
  const ProcessRun json = Quelvar(dir.Path(), "status --json");
  EXPECT_EQ(json.status, 2) << json.output;
  const auto estado = nlohmann::json::parse(json.output, nullptr, false);
  ASSERT_FALSE(estado.is_discarded()) << json.output;
  for (const auto& r : estado["relogios"]) {
    EXPECT_EQ(r["estado"], "falhando") << r;
    EXPECT_EQ(r["atrasado"], true) << r;
  }
  const ProcessRun tabela = Quelvar(dir.Path(), "status");
  EXPECT_EQ(tabela.status, 2);
  EXPECT_NE(tabela.output.find("Nenhuma tentativa desde "), std::string::npos) << tabela.output;
}

// The clocks' lock cannot be taken (a folder stands where its file should
// be, which stops root too): every pass fails every clock before its
// exchange, the health counts it, and `falhasalerta` passes make `status`
// exit 2 and the alert go.
TEST(SaudePassagem, LockThatCannotBeTakenCountsAsFailureUpToTheAlert) {
  TempDir dir;
  MakeWorkspace(dir.Path());
  ServeOneClockAtATime(dir.Path());
  AddSetting(dir.Path(), "falhasalerta=2");
  const auto alertas = dir.Path() / "alertas.txt";
  AddSetting(dir.Path(),
             "comandoalerta=echo \"$QUELVAR_EVENTO $QUELVAR_IDREP\" >> " + Quoted(alertas));
  Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  std::vector<std::filesystem::path> travas;
  for (const auto& entrada : std::filesystem::directory_iterator(dir.Path())) {
    if (entrada.path().extension() == ".lock") travas.push_back(entrada.path());
  }
  ASSERT_FALSE(travas.empty());
  for (const auto& trava : travas) {
    std::filesystem::remove(trava);
    std::filesystem::create_directory(trava);
  }

  // 12347 and 12348 failed in the first pass already: their second failure
  // in a row alerts; the clocks that answered then are only unstable.
  const std::string primeira = Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  EXPECT_TRUE(Contem(primeira, u"Resumo: 4 relógio(s) atendido(s), 0 sem falha, 4 com falha"))
      << primeira;
  EXPECT_EQ(Status(dir.Path(), 2).at(kDemo[0]), "instavel|300");
  EXPECT_EQ(ReadText(alertas), "falhando 00014003750012347\nfalhando 00014003750012348\n");

  Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  const auto estados = Status(dir.Path(), 2);
  const auto falhas = UltimasFalhas(dir.Path());
  for (const auto& idrep : kDemo) {
    EXPECT_EQ(estados.at(idrep).substr(0, 9), "falhando|") << idrep;
    EXPECT_TRUE(falhas.at(idrep).starts_with("Falha ao reservar o relógio " + idrep + ": "))
        << falhas.at(idrep);
  }
  EXPECT_EQ(ReadText(alertas),
            "falhando 00014003750012347\nfalhando 00014003750012348\n"
            "falhando 00014003750012345\nfalhando 00014003750012346\n");
}

// A fleet of one clock of 400 records, each answered after one "working"
// poll (200 ms): a turn of 80 s, for a stop to cut short.
std::filesystem::path FrotaLenta(const std::filesystem::path& dir) {
  const auto frota = dir / "lenta.json";
  WriteText(frota, R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "numeroSerie": "00014003750012345",
    "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909", "nomeExibicao": "ANA"}],
    "registros": {"quantidade": 400, "inicio": "2026-11-02T07:00"},
    "falhas": {"pollsTrabalhando": 1}}]})");
  return frota;
}

// SIGTERM during a clock's collection: the turn is interrupted, not failed;
// no alert, the summary says so, and the run's last line says why it ended
// and after how long.
TEST(SaudePassagem, StopDuringATurnIsNoFailure) {
  TempDir dir;
  MakeWorkspace(dir.Path(), FrotaLenta(dir.Path()));
  ServeOneClockAtATime(dir.Path());
  AddSetting(dir.Path(), "falhasalerta=1");
  const auto alertas = dir.Path() / "alertas.txt";
  AddSetting(dir.Path(), "comandoalerta=echo \"$QUELVAR_EVENTO\" >> " + Quoted(alertas));

  const pid_t pid = Inicia(dir.Path());
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Contem(ReadText(dir.Path() / "saida.txt"), u"Verificando novos registros") &&
         std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)), 128 + SIGTERM);

  const std::string saida = ReadText(dir.Path() / "saida.txt");
  EXPECT_TRUE(Contem(saida, u"Falha ao coletar: Parada solicitada")) << saida;
  EXPECT_TRUE(Contem(saida,
                     u"Resumo (passagem interrompida): 1 relógio(s) atendido(s), 0 sem falha, 0 "
                     u"com falha, 1 interrompido(s) (00014003750012345 - "))
      << saida;
  EXPECT_TRUE(std::regex_search(saida, std::regex("Passagem interrompida: parada solicitada\n"
                                                  "[^\n]* - Execução encerrada: parada "
                                                  "solicitada \\(SIGTERM\\) após \\d+,\\d s\n$")))
      << saida;
  const auto saude = Saude(dir.Path());
  ASSERT_EQ(saude.count(kDemo[0]), 1u);
  EXPECT_TRUE(saude.at(kDemo[0]).starts_with("0|")) << saude.at(kDemo[0]);
  EXPECT_EQ(saude.size(), 1u) << "the clocks after it were never served";
  EXPECT_EQ(Status(dir.Path(), 0).at(kDemo[0]).substr(0, 3), "ok|");
  EXPECT_FALSE(std::filesystem::exists(alertas)) << ReadText(alertas);
}

// Between passes (the next one is ten minutes away), an alert command's
// outcome reaches the log soon after the command ends, with that moment.
TEST(SaudePassagem, AlertOutcomeIsLoggedWhenTheCommandEnds) {
  TempDir dir;
  MakeWorkspace(dir.Path());
  // 12347 and 12348, the last two, fail one after the other at once.
  ServeOneClockAtATime(dir.Path());
  AddSetting(dir.Path(), "falhasalerta=1");
  AddSetting(dir.Path(), "comandoalerta=sleep 1");
  const pid_t pid = Inicia(dir.Path(), {});
  const auto saida = dir.Path() / "saida.txt";
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Contem(ReadText(saida), u"Alerta enviado (falhando, 00014003750012348)") &&
         std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)), 0);
  const std::string texto = ReadText(saida);
  std::smatch fim, alerta;
  ASSERT_TRUE(std::regex_search(texto, fim,
                                std::regex(R"((\d\d):(\d\d):(\d\d),(\d{3}) - Tudo sincronizado)")))
      << texto;
  ASSERT_TRUE(std::regex_search(
      texto, alerta,
      std::regex(
          R"((\d\d):(\d\d):(\d\d),(\d{3}) - Alerta enviado \(falhando, 00014003750012348\))")))
      << texto;
  const auto ms = [](const std::smatch& m) {
    return ((std::stoi(m[1]) * 60 + std::stoi(m[2])) * 60 + std::stoi(m[3])) * 1000 +
           std::stoi(m[4]);
  };
  // The second of two commands of a second each, run one after the other
  // from the end of the first failing turn, ends about two seconds after the
  // pass.
  EXPECT_GE(ms(alerta) - ms(fim), 1000) << texto;
  EXPECT_TRUE(std::regex_search(
      texto, std::regex(R"(Execução encerrada: parada solicitada \(SIGTERM\) após \d+,\d s\n$)")))
      << texto;
}

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
