// A workspace whose AFD database an earlier release filled: the real
// executable's pass brings our own tables to their current form and keeps
// every row, on the embedded backend and through the SQLite ODBC driver.
#include <gtest/gtest.h>

// The executable runs as a child process: Linux only.
#ifndef _WIN32

#include <string>

#include "e2e/Passagem.h"
#include "support/OdbcTestDrivers.h"
#include "support/TabelasAnteriores.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

// Rows of a clock the fleet no longer has and of one it still serves, in the
// ledger and the health table of its first form.
const Linhas kLinhasAnteriores = {
    u"insert into [halvoret_afd].dbo.[tbcoletapendente] values ('00014003750000001', 18, "
    u"'recusado', '000000018Xlinha recusada', 5, 'S', '2026-11-02T06:50:00')",
    u"insert into [halvoret_afd].dbo.[tbsauderep] (idrep, descricao, falhasseguidas, "
    u"ultimafalha, maiornsr, perdidos) values ('00014003750000001', 'Antigo', 4, 'Timeout', "
    u"77, 1)",
    u"insert into [halvoret_afd].dbo.[tbsauderep] (idrep, descricao, dhultimatentativa, "
    u"falhasseguidas, ultimafalha) values ('00014003750012345', 'Recepção', "
    u"'2026-11-02T06:50:00', 2, 'Timeout')",
};

class TabelasProprias : public ::testing::TestWithParam<bool> {};

TEST_P(TabelasProprias, APassUpgradesTheTablesOfAnEarlierReleaseKeepingEveryRow) {
  const bool odbc = GetParam();
  if (odbc) {
    if (const std::string why = UseTestOdbcDrivers(); !why.empty()) GTEST_SKIP() << why;
  }
  TempDir dir;
  MakeWorkspace(dir.Path());
  AddSetting(dir.Path(), "relogiossimultaneos=4");
  if (odbc) UseOdbc(dir.Path());
  {
    Bancos bancos(dir.Path());
    for (const Linhas* instrucoes :
         {&kCriaLivroColetaAnterior, &kCriaSaudeAnterior, &kLinhasAnteriores}) {
      for (const auto& instrucao : *instrucoes) bancos.Executa(instrucao);
    }
  }

  for (int passagem = 1; passagem <= 2; ++passagem) {
    SCOPED_TRACE(::testing::Message() << "pass " << passagem);
    const std::string saida = Passa(dir.Path(), {"--once"}, kPassagemComFalha);
    EXPECT_EQ(saida.find("Falha ao atualizar"), std::string::npos) << saida;
    Bancos bancos(dir.Path());
    EXPECT_EQ(bancos.Coluna(u"select familia || '=' || versao as v "
                            u"from halvoret_afd.dbo.tbversaoesquema order by familia"),
              (Linhas{u"tbcoletaentregue=1", u"tbcoletapendente=1", u"tbsauderep=2"}));
    EXPECT_EQ(bancos.Coluna(u"select idrep || '|' || nsr || '|' || linha || '|' || perdido as v "
                            u"from halvoret_afd.dbo.tbcoletapendente "
                            u"where idrep = '00014003750000001'"),
              Linhas{u"00014003750000001|18|000000018Xlinha recusada|S"});
    EXPECT_EQ(bancos.Coluna(u"select descricao || '|' || falhasseguidas || '|' || ultimafalha || "
                            u"'|' || maiornsr || '|' || perdidos || '|' || "
                            u"coalesce(dhiniciofalhas, '-') as v "
                            u"from halvoret_afd.dbo.tbsauderep where idrep = '00014003750000001'"),
              Linhas{u"Antigo|4|Timeout|77|1|-"});
    // The clock still served took its turn over its old row.
    EXPECT_EQ(bancos.Coluna(u"select falhasseguidas || '|' || maiornsr as v "
                            u"from halvoret_afd.dbo.tbsauderep where idrep = '00014003750012345'"),
              Linhas{u"0|300"});
  }
}

INSTANTIATE_TEST_SUITE_P(backends, TabelasProprias, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "odbc" : "embedded"; });

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
