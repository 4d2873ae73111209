// The demo's pass with four clocks at once: every clock served once, each
// turn's lines one block, the pass's own line last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "health/StatusBoard.h"
#include "host/HostTestSupport.h"
#include "support/Workspace.h"

namespace quelvar::host {
namespace {

// The demo's clocks that a pass serves.
const std::vector<std::string> kAtivos = {"00014003750012345", "00014003750012346",
                                          "00014003750012347", "00014003750012348"};

TEST(PassagemParalela, DemoWithFourWorkersServesEachClockOnceInOneBlockEach) {
  testing::MainWindowFixture f("");
  testing::MakeWorkspace(f.dir.Path());
  testing::AddSetting(f.dir.Path(), "relogiossimultaneos=4");
  f.fmMain = std::make_unique<TfmMain>(f.app, f.dir.Path());
  f.fmMain->FormCreate();
  // The page's board, which the workers tell of every record they store.
  health::StatusBoard board;
  f.fmMain->UsaSituacao(&board, nullptr);
  f.fmMain->ExecutaPassagem();
  f.fmMain->UsaSituacao(nullptr, nullptr);

  // Blocks end with two empty lines; the pass's last line stands alone.
  std::vector<std::vector<std::string>> blocos(1);
  for (const auto& linha : f.fmMain->Memo1.Lines()) {
    if (linha.empty()) {
      if (!blocos.back().empty()) blocos.emplace_back();
      continue;
    }
    blocos.back().push_back(Utf16ToUtf8(linha.substr(linha.find(u" - ") + 3)));
  }
  ASSERT_EQ(blocos.size(), kAtivos.size() + 1);
  // The pass makes the new clocks' AFD tables before the first turn: those
  // lines stand before the first block.
  size_t criadas = 0;
  while (!blocos.front().empty() && blocos.front().front().starts_with("Criando tabela ")) {
    blocos.front().erase(blocos.front().begin());
    ++criadas;
  }
  EXPECT_EQ(criadas, kAtivos.size());
  // The pass's summary, then its last line.
  ASSERT_EQ(blocos.back().size(), 2u);
  EXPECT_TRUE(blocos.back().front().starts_with("Resumo: 4 relógio(s) atendido(s)"))
      << blocos.back().front();
  EXPECT_EQ(blocos.back().back(), "Tudo sincronizado");
  blocos.pop_back();

  std::vector<std::string> servidos;
  for (const auto& bloco : blocos) {
    ASSERT_TRUE(bloco.front().starts_with("Verificando: ")) << bloco.front();
    const std::string idrep = bloco.front().substr(13, 17);
    servidos.push_back(idrep);
    // A line naming another clock would be another turn's, mixed in.
    for (const auto& linha : bloco) {
      for (const auto& outro : kAtivos) {
        if (outro != idrep) {
          EXPECT_EQ(linha.find(outro), std::string::npos) << linha;
        }
      }
    }
  }
  std::sort(servidos.begin(), servidos.end());
  EXPECT_EQ(servidos, kAtivos);

  std::vector<std::string> resultados;
  for (const auto& r : f.fmMain->ResultadosUltimaPassagem()) {
    EXPECT_TRUE(r.atendido);
    resultados.push_back(Utf16ToUtf8(r.idrep));
  }
  std::sort(resultados.begin(), resultados.end());
  EXPECT_EQ(resultados, kAtivos);
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kSincronizado);

  std::vector<std::string> gravados;
  for (const auto& r : board.Current()->relogios) {
    gravados.push_back(Utf16ToUtf8(r.saude.idrep) + " " + std::to_string(r.contadores.registros));
  }
  EXPECT_EQ(gravados, (std::vector<std::string>{"00014003750012345 300", "00014003750012346 200",
                                                "00014003750012347 0", "00014003750012348 0"}));
}

}  // namespace
}  // namespace quelvar::host
