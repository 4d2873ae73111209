#include <gtest/gtest.h>

#include "clock/TfQuelVar.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::Return;

class FrameTest : public ::testing::Test {
 protected:
  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::MockSdkFactory factory;
  TfQuelVar janela{host, factory, app};

  bool Identifica() {
    return janela.SolicitaInformacaoRep(u"10.0.0.5", 3000, u"12345678909", u"**CHAVEMESTRES**",
                                        5000);
  }
};

TEST_F(FrameTest, RefusedCpfHidesTheWindowAndSendsNoRequest) {
  auto& rep = factory.Prepare();
  EXPECT_CALL(rep, DefinirPortaComunicacao(3000));
  EXPECT_CALL(
      rep, DefinirParametrosComunicacao(std::u16string(u"12345678909"), std::u16string(u"10.0.0.5"),
                                        std::u16string(u"**CHAVEMESTRES**"), 0))
      .WillOnce(Return(1));
  EXPECT_CALL(rep, SolicitarInformacoesRep()).Times(0);
  janela.Show();
  EXPECT_FALSE(Identifica());
  EXPECT_EQ(janela.Resultado, u"Informe um CPF válido!");
  EXPECT_FALSE(janela.Visible());
}

TEST_F(FrameTest, CodesBecomeWordsAndTheDocumentStaysForOtherCodes) {
  struct Case {
    int codigo;
    bool resultado;
    std::u16string texto;
  };
  const std::u16string documento =
      u"<VersaoFirmware>5.1</VersaoFirmware><ModeloBiometrico></ModeloBiometrico><StatusRep><ok></"
      u"StatusRep><NumSerieRep>000123</NumSerieRep>";
  const Case cases[] = {{0, true, documento},   {1, false, u"Erro"},       {2, false, u"Timeout"},
                        {3, false, u"Repouso"}, {4, false, u"Aguardando"}, {9, false, documento}};
  for (const auto& c : cases) {
    auto& rep = factory.Prepare();
    ON_CALL(rep, SolicitarInformacoesRep()).WillByDefault(Return(c.codigo));
    ON_CALL(rep, LerVersaoFirmware()).WillByDefault(Return(u"5.1"));
    ON_CALL(rep, LerStatusRep()).WillByDefault(Return(u"<ok>"));
    ON_CALL(rep, LerNumSerieRep()).WillByDefault(Return(u"000123"));
    EXPECT_EQ(Identifica(), c.resultado) << c.codigo;
    EXPECT_EQ(janela.Resultado, c.texto) << c.codigo;
  }
  EXPECT_EQ(factory.Created(), 6);  // a fresh component for every operation
}

TEST_F(FrameTest, ComponentThatCannotBeCreatedGivesExcecaoAndTheWindowStays) {
  factory.FailCreation();
  janela.Show();
  EXPECT_FALSE(Identifica());
  EXPECT_EQ(janela.Resultado, u"Exceção");
  EXPECT_TRUE(janela.Visible());
}

}  // namespace
}  // namespace quelvar::clock
