// What a pass over the demo reports beyond its log: the exit status, the
// summary line, the health table, `quelvar status` and the alert command.
#include <gtest/gtest.h>

// The executable runs as a child process: Linux only.
#ifndef _WIN32
#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
