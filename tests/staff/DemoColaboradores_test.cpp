/*
 * Runs the employee send over the demo workspace and the simulated clock fleet from the demo fleet
 * file, calling ExecutaEnvio once per clock the way one turn of a pass would. SetUp builds the
 * workspace, loads the fleet, wraps it in a simulator factory and builds a StaffHost over both
 * with no operator. Turno fills the turn row for one clock, clears the log, runs the send and
 * returns only that turn's log. Chaves reads back the keys a simulated clock now holds, and
 * Pendentes lists the queue rows still marked to send. Together they let one test check the logs,
 * the clocks and both databases, then run a second pass over the same state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "external/sdk/simulator/Fleet.h"
#include "external/sdk/simulator/FleetFile.h"
#include "staff/EnviaColaboradores.h"
#include "staff/StaffFixture.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::staff {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The demo workspace (its databases and fleet) with the employee run driven
// clock by clock, as the pass drives it for the two clocks that answer.
class DemoColaboradoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quelvar::testing::MakeWorkspace(pasta.Path());
    frota = sdk::simulator::LoadFleet(quelvar::testing::SourceDir() / "demo/fleet.json");
    fabrica = std::make_unique<sdk::simulator::SimulatorFactory>(frota);
    host = std::make_unique<testing::StaffHost>(pasta.Path(), *fabrica, /*esquema=*/false);
    // Runs the send as an unattended one; the last check of the test then expects no message box
    // at all.
    host->app.has_operator = false;
  }

  // One clock's turn of a pass: the row as the clock list gives it.
  std::vector<std::u16string> Turno(const std::u16string& idrep, const std::u16string& ip,
                                    bool rep671) {
    // The row must match a clock in the fleet, since Chaves looks clocks up by this ip and port
    // 3000; the 671 clock is put in unit 1 and the other in unit 2.
    host->turno.row = {.idempresa = 1,
                       .idunidade = rep671 ? 1 : 2,
                       .idrep = idrep,
                       .descricao = u"",
                       .ip = ip,
                       .portaip = 3000};
    // vlidrep selects the queue table tbenviorep_<idrep>, and vlrep671 selects CPF keys and the
    // "para relógio 671" opening line.
    host->turno.vlidrep = idrep;
    host->turno.vlrep671 = rep671;
    // Cleared first so the returned log holds only this turn's lines.
    host->log.clear();
    ExecutaEnvio(*host);
    return host->log;
  }

  std::vector<std::u16string> Chaves(const std::u16string& ip) {
    std::vector<std::u16string> chaves;
    // Find is dereferenced unchecked, so the ip must belong to a clock of the loaded fleet.
    for (const auto& e : frota->Find(ip, 3000)->Employees()) chaves.push_back(e.chave);
    return chaves;
  }

  std::vector<std::u16string> Pendentes(const std::u16string& idrep) {
    // The clock id is spliced into the table name; only rows with enviar = 'S' are listed, sorted
    // by PIS.
    return testing::Coluna(host->afd, u"select pis as v from tbenviorep_" + idrep +
                                          u" where enviar = 'S' order by pis");
  }

  // Declared first, so it is destroyed last and the workspace folder outlives the host, the
  // factory and the fleet.
  quelvar::testing::TempDir pasta;
  std::shared_ptr<sdk::simulator::Fleet> frota;
  std::unique_ptr<sdk::simulator::SimulatorFactory> fabrica;
  // Declared after the factory, so it is destroyed before the factory it was built with.
  std::unique_ptr<testing::StaffHost> host;
};

TEST_F(DemoColaboradoresTest, ClocksHoldTheDeliveredEmployeesAndASecondPassSendsNothingNew) {
  const std::u16string recepcao = u"00014003750012345";
  const std::u16string portaria = u"00014003750012346";

  // On the 671 clock every sent employee is logged with a formatted CPF.
  EXPECT_THAT(
      Turno(recepcao, u"192.168.0.101", true),
      ElementsAre(u"Iniciando envio dos colaboradores para relógio 671",
                  u"Enviando 123.456.789-09 - Ana Souza", u"Enviando 529.982.247-25 - Bruno Lima",
                  u"Enviando 274.185.963-91 - Igor Nunes",
                  u"Enviando 482.915.736-46 - Kátia Lopes"));
  // Kept apart because the second pass must repeat exactly these lines: the refused employee and
  // the one without a registration stay pending and are tried again.
  const std::vector<std::u16string> log_portaria = {
      u"Enviando 12038889990 - Leandro Pires", u"ERRO: ERRO_CPF",
      u"Colaborador recusado pelo relógio, fica pendente: PIS 12038889990",
      u"Colaborador não enviado: PIS 12040001117 sem cadastro na empresa 1"};
  auto primeira = Turno(portaria, u"192.168.0.102", false);
  EXPECT_THAT(primeira, ElementsAre(u"Iniciando envio dos colaboradores",
                                    u"Enviando 120.34567.89-9 - Eduardo Alves",
                                    u"Enviando 12098765438 - Fabiana Costa", log_portaria[0],
                                    log_portaria[1], log_portaria[2], log_portaria[3]));

  // The 671 clock knows its employees by CPF, the older one by PIS.
  EXPECT_THAT(Chaves(u"192.168.0.101"),
              UnorderedElementsAre(u"12345678909", u"11144477735", u"39053344705", u"27418596391",
                                   u"48291573646"));
  // The clock stores the name upper-cased, with the accented letter dropped.
  EXPECT_EQ(frota->Find(u"192.168.0.101", 3000)->FindEmployee(u"48291573646")->nome, u"KTIA LOPES");
  EXPECT_THAT(Chaves(u"192.168.0.102"), UnorderedElementsAre(u"12034567899", u"12011122238"));

  EXPECT_THAT(Pendentes(recepcao), ElementsAre(u"12036667777"));  // the row yielding "NADA"
  // The rows refused by the clock or lacking a registration in company 1 stay pending, together
  // with one more row.
  EXPECT_THAT(Pendentes(portaria), ElementsAre(u"12034445556", u"12038889990", u"12040001117"));
  EXPECT_THAT(
      testing::Coluna(host->conexao,
                      u"select idrep || '/' || pis as v from tbcolabrep where idempresa = 1 "
                      u"order by idrep, pis"),
      ElementsAre(u"00014003750012345/12031112220", u"00014003750012345/12033334440",
                  u"00014003750012345/12034445556", u"00014003750012345/12035556661",
                  u"00014003750012345/12037778882", u"00014003750012346/120.34567.89-9",
                  u"00014003750012346/12011122238"));

  // A second pass over the 671 clock finds no row left to send.
  EXPECT_THAT(Turno(recepcao, u"192.168.0.101", true),
              ElementsAre(u"Sem lista de colaboradores para enviar"));
  std::vector<std::u16string> segunda = {u"Iniciando envio dos colaboradores"};
  segunda.insert(segunda.end(), log_portaria.begin(), log_portaria.end());
  EXPECT_EQ(Turno(portaria, u"192.168.0.102", false), segunda);
  // Neither pass raised a message box, so every failure went to the log only.
  EXPECT_THAT(host->app.boxes, IsEmpty());
}

}  // namespace
}  // namespace quelvar::staff
