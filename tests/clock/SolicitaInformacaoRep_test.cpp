#include <gtest/gtest.h>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "external/sdk/simulator/Fleet.h"
#include "support/FakeApplication.h"

namespace quelvar::clock {
namespace {

// The identification as the collection run uses it, against simulated
// clocks: what reaches Resultado for each kind of clock.
TEST(SolicitaInformacaoRepTest, AgainstSimulatedClocks) {
  auto fleet = std::make_shared<sdk::simulator::Fleet>();
  fleet->Add(u"10.0.0.1", 3000, u"00014003750012345", u"5.02")->SetBiometricModel(u"FP<1>");
  sdk::simulator::Faults silent;
  silent.sem_resposta = 3;
  fleet->Add(u"10.0.0.2", 3000, u"S2", u"4.11")->SetFaults(silent);
  sdk::simulator::SimulatorFactory factory(fleet);
  testing::FakeApplication app;
  testing::RecordingClockHost host;

  struct Case {
    const char16_t* ip;
    const char16_t* cpf;
    bool resultado;
    std::u16string texto;
    bool visivel;
  };
  const Case cases[] = {
      {u"10.0.0.1", u"12345678909", true,
       u"<VersaoFirmware>5.02</VersaoFirmware><ModeloBiometrico>FP<1></ModeloBiometrico>"
       u"<StatusRep>Em operação</StatusRep><NumSerieRep>00014003750012345</NumSerieRep>",
       true},
      {u"10.0.0.2", u"12345678909", false, u"Repouso", true},
      {u"10.0.0.9", u"12345678909", false, u"Timeout", true},
      {u"10.0.0.1", u"12345678900", false, u"Informe um CPF válido!", false},
  };
  for (const auto& c : cases) {
    TfQuelVar janela(host, factory, app);
    janela.Show();
    EXPECT_EQ(janela.SolicitaInformacaoRep(c.ip, 3000, c.cpf, std::u16string(kChaveMestres),
                                           kTempoEspera),
              c.resultado)
        << Utf16ToUtf8(c.ip);
    EXPECT_EQ(janela.Resultado, c.texto) << Utf16ToUtf8(c.ip);
    EXPECT_EQ(janela.Visible(), c.visivel) << Utf16ToUtf8(c.ip);
  }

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
