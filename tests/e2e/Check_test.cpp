// `quelvar check` on a demo workspace whose settings carry the mistakes
// administrators make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "host/HostTestSupport.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

#ifndef _WIN32

using ::testing::HasSubstr;

// The workspace's own settings with lines replaced (`key=` prefix) or added.
void Edit(const std::filesystem::path& folder, const std::string& from, const std::string& to) {
  // Replaces from the first occurrence of `from` anywhere in the text up to the next '\n', which
  // is kept. A '\r' before it is replaced too, and with no newline the rest of the text goes.
  std::string text = ReadText(folder / "SISTEMA.INI");
  const size_t at = text.find(from);
  // An ASSERT inside a void helper only returns from Edit, so the calling test goes on with the
  // file unchanged.
  ASSERT_NE(at, std::string::npos) << from << " not in " << text;
  const size_t end = text.find('\n', at);
  text.replace(at, end - at, to);
  WriteText(folder / "SISTEMA.INI", text);
}

TEST(CheckCommand, EachSettingsMistakeIsNamedWithWhatToChange) {
  TempDir dir;
  const auto ws = dir.Path() / "ws";
  MakeWorkspace(ws);
  const std::string original = ReadText(ws / "SISTEMA.INI");
  // The unedited demo must pass first, so each later failure comes from its one edit. cpfpadrao is
  // absent from the demo and reported with its default.
  ProcessRun clean = Quelvar(ws, "check");
  ASSERT_EQ(clean.status, 0) << clean.output;
  EXPECT_THAT(clean.output, HasSubstr("sdk: OK, simulador"));
  EXPECT_THAT(clean.output, HasSubstr("cpfpadrao: ausente: usado o padrão 28461357035"));
  EXPECT_THAT(clean.output, HasSubstr("Fila de envio 00014003750012345: OK"));

  struct Case {
    std::string from, to;
    std::string expected;
  };
  // The demo has no cpfpadrao line, so those cases overwrite the debug line instead. Replacing
  // "sdk=" with "sdk=" empties the value.
  const Case cases[] = {
      {"sdk=", "sdk=simulator",
       "sdk: ERRO: \"simulator\" não é um SDK conhecido. Valores válidos: simulador"},
      {"sdk=", "sdk=",
       "sdk: ERRO: vazio: nenhum relógio será atendido. Valores válidos: simulador"},
      {"frota=", "frota=nao-existe.json", "frota: ERRO: simulador: "},
      {"debug=", "cpfpadrao=",
       "cpfpadrao: ERRO: vazio: todo relógio recusará a comunicação com \"Informe um CPF "
       "válido!\""},
      {"debug=", "cpfpadrao=28461357036",
       "cpfpadrao: ERRO: 28461357036: dígitos verificadores inválidos"},
      {"debug=", "cpfpadrao=284.613.570-35",
       "cpfpadrao: ERRO: \"284.613.570-35\" não tem exatamente 11 algarismos"},
      {"debug=", "temposinc=dez",
       "temposinc: ERRO: \"dez\" não é um número inteiro: usado o padrão 10. Escreva só "
       "algarismos, por exemplo temposinc=10"},
      {"[config]", "[configuracao]",
       "Seção [config]: ERRO: não encontrada; o arquivo tem [configuracao]. Todas as chaves ficam "
       "sob a linha [config]: renomeie a seção para [config]"},
  };
  for (const auto& c : cases) {
    // Every case restores the original settings so only its own edit is in effect.
    WriteText(ws / "SISTEMA.INI", original);
    Edit(ws, c.from, c.to);
    const ProcessRun run = Quelvar(ws, "check");
    // Each of these mistakes is an error: it gives status 1 and the line saying the pass cannot
    // run.
    EXPECT_EQ(run.status, 1) << c.to << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.expected)) << c.to;
    EXPECT_THAT(run.output, HasSubstr("A passagem não pode ser executada.")) << c.to;
  }
}

TEST(CheckCommand, OfflineClocksAreWarningsWithTheirOwnExitStatus) {
  TempDir dir;
  const auto ws = dir.Path() / "ws";
  MakeWorkspace(ws);
  // Two demo clocks fail: one does not answer, another answers with a
  // different serial number. The pass still runs for the other two.
  const ProcessRun run = Quelvar(ws, "check --relogios");
  // Status 2 marks a run whose only problems are clock warnings, whereas settings errors give 1.
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Relógio 00014003750012345 - Recepção: OK, identificado em "
                                    "192.168.0.101:3000"));
  EXPECT_THAT(run.output, HasSubstr("Relógio 00014003750012347 - Galpão: AVISO: sem "
                                    "identificação em 192.168.0.103:3000: Timeout"));
  EXPECT_THAT(run.output, HasSubstr("Relógio 00014003750012348 - Escritório: AVISO: em "
                                    "192.168.0.104:3000 responde o número de série "
                                    "00014003750099999"));
  EXPECT_THAT(run.output, HasSubstr("A passagem pode ser executada, mas 2 relógio(s) não "
                                    "responderam como cadastrados e falharão nela."));

  const ProcessRun json = Quelvar(ws, "check --relogios --json");
  EXPECT_EQ(json.status, 2);
  // The JSON form carries the same verdict: the pass can run and two clocks did not answer as
  // registered.
  const auto parsed = nlohmann::json::parse(json.output);
  EXPECT_EQ(parsed["pode_executar"], true);
  EXPECT_EQ(parsed["relogios_sem_resposta"], 2);
  std::map<std::string, int> results;
  // Counts the results of the items named "Relógio ...". The two answering clocks give "ok" and
  // the two failing ones "aviso".
  for (const auto& item : parsed["itens"]) {
    if (item["item"].get<std::string>().starts_with("Relógio ")) {
      ++results[item["resultado"].get<std::string>()];
    }
  }
  EXPECT_EQ(results, (std::map<std::string, int>{{"ok", 2}, {"aviso", 2}})) << json.output;

  // Settings that stop every clock still make the pass impossible.
  Edit(ws, "sdk=", "sdk=");
  EXPECT_EQ(Quelvar(ws, "check --relogios").status, 1);
}

#endif

}  // namespace
}  // namespace quelvar::testing
