/*
 * Tests SolicitaEmpregados on a mock whose readers answer for the position selected last, so each
 * line in Memo1 can be matched to Linha of its position. The tests cover positions that cannot be
 * selected, how the request code and the count decide the result together, and a reader that fails
 * partway through the list.
 */
#include <gmock/gmock.h>

#include "JanelaTeste.h"
#include "common/Utf.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

// A component holding `quantidade` employees; the readers answer for the
// selected position, and the positions in `falham` cannot be selected.
class SolicitaEmpregadosTest : public JanelaTeste {
 protected:
  // falham is captured by value, so it outlives this call. Selecting p stores p in posicao_ and
  // returns 1 only for a listed position. The readers then build their values from posicao_:
  // position 2 gives the name "Ana & <2>" and the CPF "10002".
  testing::MockRepSdk& Relogio(std::int32_t codigo, std::int32_t quantidade,
                               std::vector<std::int32_t> falham = {}) {
    auto& rep = factory.Prepare();
    ON_CALL(rep, SolicitarListaFuncionarios()).WillByDefault(Return(codigo));
    ON_CALL(rep, LerQtdeFuncionarios()).WillByDefault(Return(quantidade));
    ON_CALL(rep, LerPosicaoFuncionario(_)).WillByDefault(Invoke([this, falham](std::int32_t p) {
      posicao_ = p;
      return std::find(falham.begin(), falham.end(), p) == falham.end() ? 0 : 1;
    }));
    ON_CALL(rep, LerNome()).WillByDefault(Invoke([this] { return u"Ana & <" + Pos() + u">"; }));
    ON_CALL(rep, LerNomeExibicao()).WillByDefault(Invoke([this] { return u"ANA" + Pos(); }));
    ON_CALL(rep, LerCPF()).WillByDefault(Invoke([this] { return u"1000" + Pos(); }));
    ON_CALL(rep, LerSenha()).WillByDefault(Return(u"12"));
    ON_CALL(rep, LerVerificarBiometria()).WillByDefault(Return(u"True"));
    ON_CALL(rep, LerCartaoBarras()).WillByDefault(Return(u""));
    ON_CALL(rep, LerCartaoProx()).WillByDefault(Invoke([this] { return u"77" + Pos(); }));
    ON_CALL(rep, LerTeclado()).WillByDefault(Return(u"5"));
    return rep;
  }
  // The expected line for position p. Values are copied in unescaped, VerificarBiometria keeps the
  // reader's "True" as given, and the CPF reader's value appears under Pis.
  static std::u16string Linha(const std::u16string& p) {
    return u"<empregado><Nome>Ana & <" + p + u"></Nome><NomeExibicao>ANA" + p +
           u"</NomeExibicao><Pis>1000" + p +
           u"</Pis><Senha>12</Senha><VerificarBiometria>True</VerificarBiometria>"
           u"<CartaoBarras></CartaoBarras><CartaoProx>77" +
           p + u"</CartaoProx><Teclado>5</Teclado></empregado>";
  }
  std::u16string Pos() const { return ToU16(posicao_); }

  // Stays at -1 until the first position is selected.
  std::int32_t posicao_ = -1;
};

TEST_F(SolicitaEmpregadosTest, SkipsPositionsThatCannotBeSelectedAndReplacesTheInitialLine) {
  // Three employees with position 1 unselectable: LerNome runs only twice, for positions 0 and 2.
  auto& rep = Relogio(0, 3, {1});
  EXPECT_CALL(rep, LerNome()).Times(2);
  ASSERT_EQ(janela.Memo1.Lines(), std::vector<std::u16string>{u"Memo1"});
  EXPECT_TRUE(Chama(&TfQuelVar::SolicitaEmpregados));
  EXPECT_EQ(janela.Memo1.Lines(), (std::vector<std::u16string>{Linha(u"0"), Linha(u"2")}));
  EXPECT_EQ(janela.Resultado, u"");
}

TEST_F(SolicitaEmpregadosTest, CodeAndCountDecideTogether) {
  struct Caso {
    std::int32_t codigo;
    std::int32_t quantidade;
    bool resultado;
    const char16_t* texto;
    size_t linhas;
  };
  // Code 0 with a count of 0 or -1 succeeds and reads nothing. Code 2 fails as Timeout yet still
  // reads both records. Code 9 fails with an empty Resultado but still reads its one record.
  const Caso casos[] = {
      {0, 0, true, u"", 0},          // a clock without employees
      {0, -1, true, u"", 0},         // a negative count reads nothing
      {2, 2, false, u"Timeout", 2},  // records offered after a failed request still come
      {9, 1, false, u"", 1},
  };
  for (const auto& caso : casos) {
    Relogio(caso.codigo, caso.quantidade);
    EXPECT_EQ(Chama(&TfQuelVar::SolicitaEmpregados), caso.resultado) << caso.codigo;
    EXPECT_EQ(janela.Resultado, caso.texto) << caso.codigo;
    EXPECT_EQ(janela.Memo1.Count(), caso.linhas) << caso.codigo;
  }
}

TEST_F(SolicitaEmpregadosTest, FailingReaderKeepsTheLinesAlreadyRead) {
  auto& rep = Relogio(0, 3);
  // The first LerTeclado answers for position 0, and the second throws. Only position 0's
  // completed line stays in Memo1, and Resultado becomes "Exceção".
  EXPECT_CALL(rep, LerTeclado()).WillOnce(Return(u"5")).WillOnce(Invoke([]() -> std::u16string {
    throw sdk::SdkError("falhou");
  }));
  EXPECT_FALSE(Chama(&TfQuelVar::SolicitaEmpregados));
  EXPECT_EQ(janela.Resultado, u"Exceção");
  EXPECT_EQ(janela.Memo1.Lines(), std::vector<std::u16string>{Linha(u"0")});
}

}  // namespace
}  // namespace quelvar::clock
