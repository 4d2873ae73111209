// `quelvar status` after a pass over the demo: texts from clocks and the
// database reach the terminal escaped, and every time a script reads carries
// its offset from UTC.
#include <gtest/gtest.h>

// The executable runs as a child process: Linux only.
#ifndef _WIN32
#include <nlohmann/json.hpp>

#include <regex>
#include <string>

#include "e2e/Passagem.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

const std::regex kHoraComFuso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");

TEST(StatusCommand, ControlCharactersAreEscapedAndTimesCarryTheirOffset) {
  TempDir dir;
  MakeWorkspace(dir.Path());
  Passa(dir.Path(), {"--once"}, kPassagemComFalha);
  {
    Bancos bancos(dir.Path());
    // A description with a line feed and a failure with a terminal's
    // clear-screen sequence, as a clock or an edited row could bring them.
    bancos.Executa(
        u"update tbrep set descricao = 'Recepção' || char(10) || 'norte' "
        u"where idrep = '00014003750012345'");
    bancos.Executa(
        u"update halvoret_afd.dbo.tbsauderep set ultimafalha = 'Timeout' || "
        u"char(27) || '[2J' || char(13) || char(10) || 'fim' "
        u"where idrep = '00014003750012347'");
  }

  const ProcessRun table = Quelvar(dir.Path(), "status");
  EXPECT_EQ(table.output.find('\x1b'), std::string::npos) << table.output;
  EXPECT_NE(table.output.find("Recepção\\nnorte"), std::string::npos) << table.output;
  EXPECT_NE(table.output.find("    Timeout\\x1B[2J\\r\\nfim\n"), std::string::npos) << table.output;
  // A header, one row per active clock, one failure line per failing clock.
  size_t linhas = 0;
  for (char c : table.output) linhas += c == '\n';
  EXPECT_EQ(linhas, 1u + 4u + 2u) << table.output;

  const ProcessRun run = Quelvar(dir.Path(), "status --json");
  const auto json = nlohmann::json::parse(run.output);
  EXPECT_TRUE(std::regex_match(json["gerado_em"].get<std::string>(), kHoraComFuso)) << run.output;
  for (const auto& r : json["relogios"]) {
    EXPECT_TRUE(std::regex_match(r["ultima_tentativa"].get<std::string>(), kHoraComFuso))
        << r.dump();
  }
  EXPECT_EQ(json["relogios"][0]["descricao"], "Recepção\nnorte");
  EXPECT_TRUE(
      std::regex_match(json["relogios"][0]["ultimo_sucesso"].get<std::string>(), kHoraComFuso));
  EXPECT_EQ(json["relogios"][2]["ultimo_sucesso"], "");
}

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
