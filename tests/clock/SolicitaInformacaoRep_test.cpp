#include <gtest/gtest.h>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "external/sdk/simulator/Fleet.h"
#include "external/sdk/simulator/FleetFile.h"
#include "support/FakeApplication.h"
#include "support/IdentificacaoRep.h"

namespace quelvar::clock {
namespace {

// The identification as the collection run uses it, against simulated
// clocks: what reaches Resultado for each kind of clock (the table the COM
// adapter's suite runs too).
TEST(SolicitaInformacaoRepTest, AgainstSimulatedClocks) {
  const auto fleet = sdk::simulator::ParseFleet(testing::kFrotaIdentificacao);
  sdk::simulator::SimulatorFactory factory(fleet);
  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::VerificaIdentificacao(factory, host, app);

  TfQuelVar janela(host, factory, app);
  ASSERT_TRUE(janela.SolicitaInformacaoRep(u"10.0.0.1", 3000, u"12345678909",
                                           std::u16string(kChaveMestres), kTempoEspera));
  EXPECT_EQ(LeTag(janela.Resultado, u"numserierep"), u"00014003750012345");
  EXPECT_EQ(LeTag(janela.Resultado, u"VersaoFirmware"), u"5.02");

  fleet->SetCreationFails(true);
  EXPECT_FALSE(janela.SolicitaInformacaoRep(u"10.0.0.1", 3000, u"12345678909",
                                            std::u16string(kChaveMestres), kTempoEspera));
  EXPECT_EQ(janela.Resultado, u"Exceção");
}

}  // namespace
}  // namespace quelvar::clock
