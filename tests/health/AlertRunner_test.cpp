// The alert command as a real child process, through the system's shell.
#include "health/AlertRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "common/Utf.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace quelvar::health {
namespace {

using namespace std::chrono_literals;

#ifndef _WIN32

AlertEvent Falhando() {
  AlertEvent event{AlertKind::kFalhando, {}};
  event.saude.idrep = u"00014003750012347";
  event.saude.descricao = u"Galpão \"norte\"\r\n<b>";
  event.saude.falhas_seguidas = 3;
  event.saude.ultimo_sucesso = u"2026-11-02 07:10:01";
  event.saude.ultima_falha = u"Falha ao obter número do coletor: Timeout";
  return event;
}

// The reports' lines, without their moments.
std::vector<std::u16string> Textos(const std::vector<AlertReport>& reports) {
  std::vector<std::u16string> textos;
  for (const auto& report : reports) textos.push_back(report.texto);
  return textos;
}

TEST(AlertRunnerTest, CommandReceivesJsonAndEnvironment) {
  testing::TempDir dir;
  const std::string out = dir.Path().string();
  {
    AlertRunner runner("cat > '" + out + "/entrada.json'; env | grep ^QUELVAR_ > '" + out +
                       "/ambiente.txt'");
    runner.Submit(Falhando());
    ASSERT_TRUE(runner.WaitIdle(10s));
    EXPECT_EQ(Textos(runner.TakeReports()),
              std::vector<std::u16string>{u"Alerta enviado (falhando, 00014003750012347)"});
    EXPECT_TRUE(runner.TakeReports().empty());
  }
  const auto json = nlohmann::json::parse(testing::ReadText(dir.Path() / "entrada.json"));
  EXPECT_EQ(json["evento"], "falhando");
  EXPECT_EQ(json["idrep"], "00014003750012347");
  EXPECT_EQ(json["descricao"], Utf16ToUtf8(u"Galpão \"norte\"\r\n<b>"));
  EXPECT_EQ(json["falhas_seguidas"], 3);
  EXPECT_EQ(json["ultima_falha"], Utf16ToUtf8(u"Falha ao obter número do coletor: Timeout"));
  // Times with their offset from UTC, as every time a program reads.
  EXPECT_TRUE(std::regex_match(json["momento"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << json.dump();
  EXPECT_TRUE(std::regex_match(json["ultimo_sucesso"].get<std::string>(),
                               std::regex(R"(2026-11-02T07:10:01[+-]\d\d:\d\d)")))
      << json.dump();
  EXPECT_EQ(json["ultima_tentativa"], "");

  const std::string env = testing::ReadText(dir.Path() / "ambiente.txt");
  EXPECT_NE(env.find("QUELVAR_EVENTO=falhando\n"), std::string::npos) << env;
  EXPECT_NE(env.find("QUELVAR_IDREP=00014003750012347\n"), std::string::npos) << env;
  // Line breaks of a description cannot split the variable.
  EXPECT_NE(env.find(Utf16ToUtf8(u"QUELVAR_DESCRICAO=Galpão \"norte\"  <b>\n")), std::string::npos)
      << env;
  EXPECT_NE(env.find(Utf16ToUtf8(u"QUELVAR_MENSAGEM=Relógio 00014003750012347 - Galpão \"norte\"  "
                                 u"<b> falhou em 3 passagens seguidas: Falha ao obter número do "
                                 u"coletor: Timeout\n")),
            std::string::npos)
      << env;
}

// A command that hangs, with a child of its own that would hang on: both are
// ended at the limit, and submitting never waits for them.
TEST(AlertRunnerTest, HangingCommandIsEndedAndReported) {
  testing::TempDir dir;
  const std::string marker = (dir.Path() / "ainda-vivo").string();
  AlertRunner runner("(sleep 3; touch '" + marker + "') & sleep 60", 1000ms);
  const auto start = std::chrono::steady_clock::now();
  const auto submitted = std::chrono::system_clock::now();
  runner.Submit(Falhando());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
  ASSERT_TRUE(runner.WaitIdle(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  const auto reports = runner.TakeReports();
  EXPECT_EQ(
      Textos(reports),
      std::vector<std::u16string>{
          u"Comando de alerta encerrado após 1 s sem terminar (falhando, 00014003750012347)"});
  // Timed when the command was ended, not when it was submitted or taken.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_GE(reports[0].quando - submitted, 1000ms);
  EXPECT_LE(reports[0].quando, std::chrono::system_clock::now());
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the command's own child outlived the limit";
}

TEST(AlertRunnerTest, FailuresAreReportedInOrder) {
  AlertRunner failing("read line; echo \"sem servidor de e-mail\" >&2; exit 3");
  AlertEvent recuperado = Falhando();
  recuperado.kind = AlertKind::kRecuperado;
  failing.Submit(Falhando());
  failing.Submit(recuperado);
  ASSERT_TRUE(failing.WaitIdle(10s));
  EXPECT_EQ(Textos(failing.TakeReports()),
            (std::vector<std::u16string>{
                u"Falha no comando de alerta (falhando, 00014003750012347): código 3: sem "
                u"servidor de e-mail",
                u"Falha no comando de alerta (recuperado, 00014003750012347): código 3: sem "
                u"servidor de e-mail"}));

  // A command that does not read its input and ends at once is no failure
  // of ours, and must not take the process down with SIGPIPE.
  AlertRunner deaf("exit 0");
  for (int i = 0; i < 3; ++i) deaf.Submit(Falhando());
  ASSERT_TRUE(deaf.WaitIdle(10s));
  EXPECT_EQ(deaf.TakeReports().size(), 3u);

  // A pass that could not run names no clock.
  AlertRunner passagem(
      "test \"$QUELVAR_EVENTO|$QUELVAR_IDREP|$QUELVAR_MENSAGEM\" = "
      "'passagem||Passagem não executada: Falha ao conectar no banco de dados'");
  passagem.Submit(PassAlert(u"Falha ao conectar no banco de dados"));
  ASSERT_TRUE(passagem.WaitIdle(10s));
  EXPECT_EQ(Textos(passagem.TakeReports()),
            std::vector<std::u16string>{u"Alerta enviado (passagem)"});
}

TEST(AlertRunnerTest, QueuedAlertsRunBeforeTheRunnerGoes) {
  testing::TempDir dir;
  const std::string out = (dir.Path() / "eventos.txt").string();
  {
    AlertRunner runner("echo $QUELVAR_EVENTO >> '" + out + "'");
    AlertEvent perdido = Falhando();
    perdido.kind = AlertKind::kPerdido;
    runner.Submit(Falhando());
    runner.Submit(perdido);
  }
  EXPECT_EQ(testing::ReadText(out), "falhando\nperdido\n");
}

#endif

}  // namespace
}  // namespace quelvar::health
