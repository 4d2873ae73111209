/*
 * Tests TfQuelVar::SolicitaInformacaoRep against mock components. Each test prepares a mock with
 * factory.Prepare before the call; the window takes that mock for the operation, and the test then
 * checks Resultado, the window's visibility and its repaint count. The tests cover a refused CPF,
 * how each request code becomes a word, a component that cannot be created, exceptions raised
 * inside the operation, and a second operation on the same window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "clock/TfQuelVar.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::Return;

// The members are initialized in declaration order, so app, host and factory already exist when
// janela is built with references to them.
class FrameTest : public ::testing::Test {
 protected:
  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::MockSdkFactory factory;
  TfQuelVar janela{host, factory, app};

  // Runs the identification with the fixed address, port 3000, CPF, key and 5000 that the
  // expectations on the mock check against.
  bool Identifica() {
    return janela.SolicitaInformacaoRep(u"10.0.0.5", 3000, u"12345678909", u"**CHAVEMESTRES**",
                                        5000);
  }
};

TEST_F(FrameTest, RefusedCpfHidesTheWindowAndSendsNoRequest) {
  auto& rep = factory.Prepare();
  EXPECT_CALL(rep, DefinirPortaComunicacao(3000));
  // A return of 1 from DefinirParametrosComunicacao is the refusal here. The Times(0) below then
  // proves that the window stops before it asks the clock for anything.
  EXPECT_CALL(
      rep, DefinirParametrosComunicacao(std::u16string(u"12345678909"), std::u16string(u"10.0.0.5"),
                                        std::u16string(u"**CHAVEMESTRES**"), 0))
      .WillOnce(Return(1));
  EXPECT_CALL(rep, SolicitarInformacoesRep()).Times(0);
  // The window is shown first, so a false Visible afterwards shows that the refusal hid it.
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
  // Code 0 succeeds with the document built from the readers. Codes 1 to 4 fail with their words.
  // Code 9, which has no word, fails but leaves the document in Resultado. ModeloBiometrico is
  // empty because its reader keeps the mock's default empty string.
  const Case cases[] = {{0, true, documento},   {1, false, u"Erro"},       {2, false, u"Timeout"},
                        {3, false, u"Repouso"}, {4, false, u"Aguardando"}, {9, false, documento}};
  for (const auto& c : cases) {
    auto& rep = factory.Prepare();
    // ON_CALL rather than EXPECT_CALL, so the readers may be called any number of times without
    // failing the test.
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
  // Unlike the refused CPF, a failed creation leaves the window visible.
  factory.FailCreation();
  janela.Show();
  EXPECT_FALSE(Identifica());
  EXPECT_EQ(janela.Resultado, u"Exceção");
  EXPECT_TRUE(janela.Visible());
}

TEST_F(FrameTest, ExceptionInsideTheGuardGivesExcecaoAndTheWindowStays) {
  // A failed call of the component, and any other error, end the same way.
  const std::function<void()> failures[] = {[] { throw sdk::SdkError("falha na chamada"); },
                                            [] { throw std::runtime_error("outra"); },
                                            [] { throw 42; }};
  for (const auto& failure : failures) {
    auto& rep = factory.Prepare();
    // The exception is raised while the status is read, after the request has been answered. The
    // lambda captures failure by reference, and the loop variable outlives the Identifica call.
    ON_CALL(rep, LerStatusRep()).WillByDefault([&]() -> std::u16string {
      failure();
      return u"";
    });
    janela.Show();
    EXPECT_FALSE(Identifica());
    EXPECT_EQ(janela.Resultado, u"Exceção");
    EXPECT_TRUE(janela.Visible());
  }
}

TEST_F(FrameTest, NewWindowAndASecondOperationOnIt) {
  // A fresh window shows "Comunicando...", and both memos hold the single line "Memo1".
  EXPECT_EQ(janela.lbStatus.Get(), u"Comunicando...");
  EXPECT_EQ(janela.Memo1.Lines(), std::vector<std::u16string>{u"Memo1"});
  EXPECT_EQ(janela.mmDigitais.Lines(), std::vector<std::u16string>{u"Memo1"});
  EXPECT_EQ(janela.Resultado, u"");
  EXPECT_FALSE(janela.Visible());

  auto& primeiro = factory.Prepare();
  ON_CALL(primeiro, LerNumSerieRep()).WillByDefault(Return(u"A"));
  ASSERT_TRUE(Identifica());
  EXPECT_EQ(janela.lbStatus.Get(), u"Aguarde..");
  // The repaint count after the first operation is the baseline that shows the second operation
  // repaints again.
  const int repaints = janela.RepaintCount();
  EXPECT_GE(repaints, 1);

  // The second operation sets up its own component from the start, and the
  // first one's result is gone before it talks to the clock.
  auto& segundo = factory.Prepare();
  EXPECT_CALL(segundo, DefinirPortaComunicacao(3000));
  EXPECT_CALL(segundo, DefinirParametrosComunicacao(_, _, _, 0));
  // This check runs inside the request itself, so it proves Resultado was cleared before the clock
  // was asked. The returned code 2 then becomes "Timeout".
  EXPECT_CALL(segundo, SolicitarInformacoesRep()).WillOnce([this] {
    EXPECT_EQ(janela.Resultado, u"");
    return 2;
  });
  EXPECT_FALSE(Identifica());
  EXPECT_EQ(janela.Resultado, u"Timeout");
  EXPECT_GT(janela.RepaintCount(), repaints);
  // Two operations, two components: none is reused.
  EXPECT_EQ(factory.Created(), 2);
}

}  // namespace
}  // namespace quelvar::clock
