// The further operations against simulated clocks: what one operation writes,
// the next one reads back, and templates move from one clock to another.
#include <gtest/gtest.h>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "external/sdk/simulator/Fleet.h"
#include "support/FakeApplication.h"

namespace quelvar::clock {
namespace {

using sdk::simulator::Templates;

class OperacoesSimuladorTest : public ::testing::Test {
 protected:
  // The constructor body runs after the members are initialized, so fleet_ already exists when the
  // clocks are added.
  OperacoesSimuladorTest() {
    origem_ = fleet_->Add(u"10.0.0.1", 3000, u"00014003750012345", u"5.02");
    origem_->SetBiometricModel(u"FP-300");
    destino_ = fleet_->Add(u"10.0.0.2", 3001, u"00014003750012346", u"4.11");
    destino_->SetBiometricModel(u"FP-200");
  }

  using Operacao = bool (TfQuelVar::*)(std::u16string, std::int32_t, std::u16string, std::u16string,
                                       std::int32_t);
  // Runs an operation against the clock at ip and porta, with the common CPF, key and wait.
  static bool Em(TfQuelVar& janela, const char16_t* ip, std::int32_t porta, Operacao operacao) {
    return (janela.*operacao)(ip, porta, u"12345678909", std::u16string(kChaveMestres),
                              kTempoEspera);
  }

  // fleet_ must stay declared before factory_, because factory_ is initialized from it in
  // declaration order.
  std::shared_ptr<sdk::simulator::Fleet> fleet_ = std::make_shared<sdk::simulator::Fleet>();
  sdk::simulator::SimulatorFactory factory_{fleet_};
  testing::FakeApplication app_;
  testing::RecordingClockHost host_;
  std::shared_ptr<sdk::simulator::SimulatedClock> origem_;
  std::shared_ptr<sdk::simulator::SimulatedClock> destino_;
};

TEST_F(OperacoesSimuladorTest, EmployerWrittenIsReadBack) {
  TfQuelVar janela(host_, factory_, app_);
  // The razão social carries <, > and &. The read-back below shows those characters come back
  // exactly as written, not escaped.
  ASSERT_TRUE(janela.EnviaEmpresa(u"10.0.0.1", 3000, u"12345678909", std::u16string(kChaveMestres),
                                  u"PADARIA <PAO> & CIA", u"LOJA 2", u"1", u"11222333000181", u"",
                                  kTempoEspera))
      << Utf16ToUtf8(janela.Resultado);
  ASSERT_TRUE(Em(janela, u"10.0.0.1", 3000, &TfQuelVar::SolicitaEmpregador));
  // The stored CPF is empty and CEI reads "0".
  EXPECT_EQ(janela.Resultado,
            u"<RazaoSocial>PADARIA <PAO> & CIA</RazaoSocial><Local>LOJA 2</Local>"
            u"<CNPJ>11222333000181</CNPJ><CPF></CPF><CEI>0</CEI>");

  // A document the clock refuses leaves the stored employer as it was.
  EXPECT_FALSE(janela.EnviaEmpresa(u"10.0.0.1", 3000, u"12345678909", std::u16string(kChaveMestres),
                                   u"OUTRA", u"LOJA 3", u"1", u"11222333000182", u"",
                                   kTempoEspera));
  // The refused send fails with the word "Erro". The read-back that follows still finds the first
  // employer.
  EXPECT_EQ(janela.Resultado, u"Erro");
  ASSERT_TRUE(Em(janela, u"10.0.0.1", 3000, &TfQuelVar::SolicitaEmpregador));
  // LeTag stops at the first closing RazaoSocial tag, so the < and > inside the name do not cut
  // the value.
  EXPECT_EQ(LeTag(janela.Resultado, u"RazaoSocial"), u"PADARIA <PAO> & CIA");
}

TEST_F(OperacoesSimuladorTest, ConfigurationAndEmployeesAsTheClockKeepsThem) {
  // The configuration comes back under its own tag, and Porta reads 3000, the port the origin was
  // added on.
  origem_->SetConfiguration(u"IpServidor", u"192.168.0.10");
  sdk::simulator::Employee ana;
  ana.nome = u"ANA SOUZA";
  ana.chave = u"12345678909";
  ana.cartao_prox = u"77";
  ana.nome_exibicao = u"ANA";
  ana.verificar_biometria = true;
  // Ana has biometric verification set, which reads back as S. João has only a name and a key, so
  // his other fields come back empty.
  origem_->PutEmployee(ana);
  sdk::simulator::Employee joao;
  joao.nome = u"JOAO";
  joao.chave = u"11144477735";
  origem_->PutEmployee(joao);
  TfQuelVar janela(host_, factory_, app_);
  ASSERT_TRUE(Em(janela, u"10.0.0.1", 3000, &TfQuelVar::SolicitaConfiguracoes));
  EXPECT_EQ(LeTag(janela.Resultado, u"IpServidor"), u"192.168.0.10");
  EXPECT_EQ(LeTag(janela.Resultado, u"Porta"), u"3000");

  ASSERT_TRUE(Em(janela, u"10.0.0.1", 3000, &TfQuelVar::SolicitaEmpregados));
  // One line per employee, in the order they were put. The window's initial "Memo1" line is gone.
  ASSERT_EQ(janela.Memo1.Count(), 2u);
  // The key is read back under Pis. Fields the employee lacks appear as empty elements.
  EXPECT_EQ(janela.Memo1[0],
            u"<empregado><Nome>ANA SOUZA</Nome><NomeExibicao>ANA</NomeExibicao>"
            u"<Pis>12345678909</Pis><Senha></Senha><VerificarBiometria>S</VerificarBiometria>"
            u"<CartaoBarras></CartaoBarras><CartaoProx>77</CartaoProx><Teclado></Teclado>"
            u"</empregado>");
  EXPECT_EQ(LeTag(janela.Memo1[1], u"Pis"), u"11144477735");

  // A clock that does not answer: the word, and no records.
  EXPECT_FALSE(Em(janela, u"10.0.0.9", 3000, &TfQuelVar::SolicitaEmpregados));
  EXPECT_EQ(janela.Resultado, u"Timeout");
  // Memo1 is cleared even when the listing fails.
  EXPECT_TRUE(janela.Memo1.Empty());
}

TEST_F(OperacoesSimuladorTest, TemplatesMoveFromOneClockToAnother) {
  origem_->SetTemplates(u"12345678909", Templates{u"AAA1", u"AAA2"});
  // The second employee has only his second template.
  origem_->SetTemplates(u"11144477735", Templates{u"", u"BBB2"});
  sdk::simulator::Faults ocupado;
  // A busy fault is set on the origin; the export below must still succeed despite it.
  ocupado.bio_ocupado = 3;
  origem_->SetFaults(ocupado);

  TfQuelVar exporta(host_, factory_, app_);
  ASSERT_TRUE(Em(exporta, u"10.0.0.1", 3000, &TfQuelVar::SolicitaListaUusariosBio));
  ASSERT_EQ(exporta.Memo1.Lines(),
            (std::vector<std::u16string>{u"<pis>12345678909</pis>", u"<pis>11144477735</pis>"}));
  // mmDigitais receives one <digital> record per employee, in the order of the list. A missing
  // first template comes through as an empty dig1.
  ASSERT_TRUE(Em(exporta, u"10.0.0.1", 3000, &TfQuelVar::SolicitaBiometrias))
      << Utf16ToUtf8(exporta.Resultado);
  EXPECT_EQ(exporta.mmDigitais.Lines(),
            (std::vector<std::u16string>{
                u"<digital><pis>12345678909</pis><dig1>AAA1</dig1><dig2>AAA2</dig2></digital>",
                u"<digital><pis>11144477735</pis><dig1></dig1><dig2>BBB2</dig2></digital>"}));

  TfQuelVar importa(host_, factory_, app_);
  // A new window's Memo1 starts with the line "Memo1", so it is cleared before the exported
  // records are loaded.
  importa.Memo1.Clear();
  for (const auto& linha : exporta.mmDigitais.Lines()) importa.Memo1.Add(linha);
  ASSERT_TRUE(Em(importa, u"10.0.0.2", 3001, &TfQuelVar::EnviaBiometrias))
      << Utf16ToUtf8(importa.Resultado);
  ASSERT_TRUE(Em(importa, u"10.0.0.2", 3001, &TfQuelVar::SolicitaListaUusariosBio));
  // The destination now lists the same employees as the origin, in the same order.
  EXPECT_EQ(importa.Memo1.Lines(), exporta.Memo1.Lines());
  EXPECT_EQ(destino_->TemplatesOf(u"12345678909"), (Templates{u"AAA1", u"AAA2"}));
  // A record with one template travels as that template alone.
  EXPECT_EQ(destino_->TemplatesOf(u"11144477735"), (Templates{u"BBB2", u""}));

  // Deleting one employee's templates leaves the other's.
  importa.Memo1.Clear();
  // ExcluiBiometrias reads the employees to delete from the pis lines in Memo1.
  importa.Memo1.Add(u"<pis>12345678909</pis>");
  ASSERT_TRUE(Em(importa, u"10.0.0.2", 3001, &TfQuelVar::ExcluiBiometrias))
      << Utf16ToUtf8(importa.Resultado);
  ASSERT_TRUE(Em(importa, u"10.0.0.2", 3001, &TfQuelVar::SolicitaListaUusariosBio));
  // Only João's templates remain on the destination.
  EXPECT_EQ(importa.Memo1.Lines(), std::vector<std::u16string>{u"<pis>11144477735</pis>"});
}

TEST_F(OperacoesSimuladorTest, SilentClockFailsTheTemplateListInsteadOfListingNothing) {
  origem_->SetTemplates(u"12345678909", Templates{u"AAA1", u""});
  sdk::simulator::Faults silencio;
  // A silent-reply fault is set. The listing must report Timeout rather than succeed with an empty
  // list.
  silencio.sem_resposta = 2;
  origem_->SetFaults(silencio);
  TfQuelVar janela(host_, factory_, app_);
  EXPECT_FALSE(Em(janela, u"10.0.0.1", 3000, &TfQuelVar::SolicitaListaUusariosBio));
  EXPECT_EQ(janela.Resultado, u"Timeout");
  EXPECT_TRUE(janela.Memo1.Empty());
}

}  // namespace
}  // namespace quelvar::clock
