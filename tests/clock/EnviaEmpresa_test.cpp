/*
 * Tests the employer send against a mocked SDK. They check the order of the definition calls, how
 * send codes map to Resultado, what a non-integer type does, and which texts ConverteInteiro
 * accepts.
 */
#include <gmock/gmock.h>

#include <stdexcept>

#include "JanelaTeste.h"
#include "clock/ConverteInteiro.h"
#include "common/Utf.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;

class EnviaEmpresaTest : public JanelaTeste {
 protected:
  // Every argument is fixed except the type and the CEI, so each test varies only those two.
  bool Envia(std::u16string tipo, std::u16string cei) {
    return janela.EnviaEmpresa(u"10.0.0.5", 3000, u"12345678909", u"**CHAVEMESTRES**",
                               u"Padaria <Pão & Cia>", u"Rua A, 1", std::move(tipo),
                               u"12345678000199", std::move(cei), 5000);
  }
};

TEST_F(EnviaEmpresaTest, DefinesWorkPlaceThenEmployerThenSendsWithEmptyCeiAsZero) {
  auto& rep = factory.Prepare();
  {
    InSequence ordem;
    EXPECT_CALL(rep, DefinirPortaComunicacao(3000));
    EXPECT_CALL(rep, DefinirParametrosComunicacao(std::u16string(u"12345678909"),
                                                  std::u16string(u"10.0.0.5"), _, 0));
    EXPECT_CALL(rep, DefinirLocal(std::u16string(u"Rua A, 1")));
    EXPECT_CALL(rep, DefinirEmpregador(std::u16string(u"Padaria <Pão & Cia>"),
                                       std::u16string(u"12345678000199"), std::u16string(u"0"), 1));
    EXPECT_CALL(rep, EnviarEmpregador()).WillOnce(Return(0));
  }
  EXPECT_TRUE(Envia(u"1", u""));
  EXPECT_EQ(janela.Resultado, u"");
}

TEST_F(EnviaEmpresaTest, SendCodes) {
  // Every nonzero code fails. Codes 3 and 1 give the words Repouso and Erro, and 9 leaves
  // Resultado empty.
  const std::pair<std::int32_t, const char16_t*> casos[] = {
      {3, u"Repouso"}, {9, u""}, {1, u"Erro"}};
  for (const auto& [codigo, texto] : casos) {
    auto& rep = factory.Prepare();
    EXPECT_CALL(rep, DefinirEmpregador(_, _, std::u16string(u"123"), 2));
    EXPECT_CALL(rep, EnviarEmpregador()).WillOnce(Return(codigo));
    EXPECT_FALSE(Envia(u"2", u"123")) << codigo;
    EXPECT_EQ(janela.Resultado, texto) << codigo;
  }
}

TEST_F(EnviaEmpresaTest, TypeThatIsNoIntegerStopsAfterTheWorkPlace) {
  // Empty text, a letter, a trailing space and a comma all fail conversion after DefinirLocal.
  // Nothing further is sent, Resultado reads Exceção and the window stays shown.
  for (const char16_t* tipo : {u"", u"A", u"1 ", u"1,0"}) {
    auto& rep = factory.Prepare();
    EXPECT_CALL(rep, DefinirLocal(std::u16string(u"Rua A, 1")));
    EXPECT_CALL(rep, DefinirEmpregador(_, _, _, _)).Times(0);
    EXPECT_CALL(rep, EnviarEmpregador()).Times(0);
    janela.Show();
    EXPECT_FALSE(Envia(tipo, u""));
    EXPECT_EQ(janela.Resultado, u"Exceção");
    EXPECT_TRUE(janela.Visible());
    ::testing::Mock::VerifyAndClearExpectations(&rep);
  }
}

TEST(ConverteInteiroTest, AcceptsWhatAdministratorsTypeAndRejectsTheRest) {
  // Leading spaces, a sign, leading zeros and hexadecimal with a $, 0x or X prefix are accepted.
  // $FFFFFFFF is read as 32 bits and gives -1.
  const std::pair<const char16_t*, std::int32_t> validos[] = {
      {u"1", 1},
      {u"  2", 2},
      {u"+3", 3},
      {u"-4", -4},
      {u"007", 7},
      {u"$1F", 31},
      {u"0x10", 16},
      {u"X0a", 10},
      {u"2147483647", 2147483647},
      {u"$FFFFFFFF", -1},
      {u"-2147483648", -2147483647 - 1},
  };
  for (const auto& [texto, valor] : validos) {
    EXPECT_EQ(ConverteInteiro(texto), valor) << Utf16ToUtf8(texto);
  }
  // Rejected texts are: empty or blank text, a lone sign or prefix, trailing characters, a doubled
  // sign, values beyond 32 bits, a sign before $, and a digit outside ASCII.
  for (const char16_t* texto : {u"", u"   ", u"-", u"+", u"$", u"0x", u"1 ", u"1.0", u"--1",
                                u"2147483648", u"-2147483649", u"$100000000", u"-$1", u"\u0661"}) {
    EXPECT_THROW(ConverteInteiro(texto), std::invalid_argument) << Utf16ToUtf8(texto);
  }
}

}  // namespace
}  // namespace quelvar::clock
