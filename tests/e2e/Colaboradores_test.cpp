// Employee delivery through the real executable, on the demo workspace.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "external/sdk/simulator/Fleet.h"
#include "external/sdk/simulator/FleetFile.h"
#include "host/HostTestSupport.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

#ifndef _WIN32

using testing::Bancos;
using testing::Contem;
using testing::Linhas;
using testing::Passa;

// The demo fleet with a state file, so that what the pass changed on the
// clocks can be read afterwards.
std::filesystem::path FrotaComEstado(const std::filesystem::path& dir) {
  std::string frota = testing::ReadText(testing::SourceDir() / "demo" / "fleet.json");
  frota.insert(frota.find('{') + 1, R"("estado": "estado.json",)");
  const auto caminho = dir / "frota.json";
  std::ofstream(caminho, std::ios::binary) << frota;
  return caminho;
}

// A name carrying tags of the employee document would, unchecked, turn the
// insertion of a new employee into the deletion of Daniel (CPF 39053344705)
// and record the insertion as delivered.
TEST(Colaboradores, ANameWithTagsIsNotSentAndStaysPendingWhileTheOthersGo) {
  testing::TempDir dir;
  const auto frota = FrotaComEstado(dir.Path());
  testing::MakeWorkspace(dir.Path(), frota);
  {
    Bancos bancos(dir.Path());
    bancos.Executa(
        u"insert into tbcolaborador (idempresa, idunidade, idcolaborador, cpf, pis, nome) values "
        u"(1, 1, 12, '987.654.321-00', '12099999999', "
        u"'MALLORY<pis>39053344705</pis><operacao>EXCLUIR</operacao>')");
    bancos.Executa(
        u"insert into tbcolaboradorbiometria (idempresa, pis, usadigital, idcracha, senharep) "
        u"values (1, '12099999999', 'N', '1012', '1212')");
    bancos.Executa(
        u"insert into tbcontrole (idempresa, idunidade, idcolaborador) values (1, 1, 12)");
    bancos.Executa(
        u"insert into halvoret_afd.dbo.tbenviorep_00014003750012345 "
        u"(pis, enviar, estanorep, repcolaborador, filtrorep, gruporep) "
        u"values ('12099999999', 'S', 'N', 'S', 'N', 'N')");
  }

  const std::string saida = Passa(dir.Path(), {"--once"}, testing::kPassagemComFalha);
  EXPECT_TRUE(Contem(saida,
                     u" - Colaborador não enviado, fica pendente: PIS 12099999999 com '<' ou '>' "
                     u"em nome\n"))
      << saida;
  EXPECT_FALSE(Contem(saida, u"MALLORY")) << "announced as sent: " << saida;

  const auto recepcao = sdk::simulator::LoadFleet(frota)->Find(u"192.168.0.101", 3000);
  EXPECT_TRUE(recepcao->FindEmployee(u"39053344705").has_value()) << "Daniel was deleted";
  EXPECT_FALSE(recepcao->FindEmployee(u"98765432100").has_value());
  // Igor's insertion, queued beside it, went through.
  EXPECT_TRUE(recepcao->FindEmployee(u"27418596391").has_value());

  Bancos bancos(dir.Path());
  EXPECT_EQ(bancos.Coluna(u"select enviar as v from halvoret_afd.dbo.tbenviorep_00014003750012345 "
                          u"where pis = '12099999999'"),
            Linhas{u"S"});
  EXPECT_EQ(bancos.Coluna(u"select count(*) as v from tbcolabrep where pis = '12099999999'"),
            Linhas{u"0"});
  EXPECT_EQ(bancos.Coluna(u"select autorizado as v from tbcolabrep where pis = '12035556661'"),
            Linhas{u"S"});
}

#endif

}  // namespace
}  // namespace quelvar
