/*
 * Drives TfQuelVar::EnviaFuncionarios through a mocked clock SDK. The fixture fills the window's
 * Memo1 with one employee document per line and calls the send with fixed connection arguments.
 * Each test then checks the SDK calls, the boolean result, Resultado, the status label and the
 * host log. Each test prepares a mock from the factory before its send; looping tests prepare one
 * per case and clear its expectations before the next case. The cases pin down several mappings:
 * how the operacao and verificadigital tags choose the list and the fingerprint flag, how the list
 * answers become success and text, and how refusals, set-up answers and SDK exceptions are
 * reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "external/sdk/RepSdk.h"
#include "staff/DocumentoEmpregado.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::Throw;

// Builds one employee document for the memo; only operacao, pis and verificadigital vary between
// tests, while the accented name, matricula 1001 and password 12 stay fixed.
std::u16string Documento(std::u16string operacao, std::u16string pis = u"12345678901",
                         std::u16string verifica = u"N") {
  return staff::DocumentoEmpregado({.nome = u"Jos\u00e9 da Silva",
                                    .matricula = u"1001",
                                    .pis = std::move(pis),
                                    .verificadigital = std::move(verifica),
                                    .operacao = std::move(operacao),
                                    .senha = u"12"});
}

// One window per test, built on a host that records log lines and on a factory whose most recently
// prepared mock receives the window's SDK calls.
class EnviaFuncionariosTest : public ::testing::Test {
 protected:
  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::MockSdkFactory factory;
  TfQuelVar janela{host, factory, app};

  // Replaces the memo's lines rather than appending, so each loop case sends only its own
  // documents.
  void Memo(const std::vector<std::u16string>& linhas) {
    janela.Memo1.Clear();
    for (const auto& linha : linhas) janela.Memo1.Add(linha);
  }
  // Every send uses the same arguments, which the insert test matches on the set-up calls: port
  // 3000, then CPF, IP and key with 0.
  bool Envia() {
    return janela.EnviaFuncionarios(u"192.168.0.101", 3000, u"12345678909", u"**CHAVEMESTRES**",
                                    5000);
  }
};

TEST_F(EnviaFuncionariosTest, DocumentIsOneLineOfTagsInFixedOrder) {
  // Fixes the exact serialised form: matricula also fills proximidade, and the tags are joined
  // with no separators or line breaks.
  EXPECT_EQ(Documento(u"INSERIR"),
            u"<empregado><nome>Jos\u00e9 da Silva</nome><matricula>1001</matricula>"
            u"<proximidade>1001</proximidade><pis>12345678901</pis>"
            u"<verificadigital>N</verificadigital><operacao>INSERIR</operacao>"
            u"<senha>12</senha></empregado>");
}

TEST_F(EnviaFuncionariosTest, InsertSendsTheShapedEmployeeAndReportsTheSend) {
  auto& rep = factory.Prepare();
  {
    // The SDK must be configured, the list reset, the employee added and the list sent in exactly
    // this order.
    InSequence ordem;
    EXPECT_CALL(rep, DefinirPortaComunicacao(3000));
    EXPECT_CALL(rep, DefinirParametrosComunicacao(std::u16string(u"12345678909"),
                                                  std::u16string(u"192.168.0.101"),
                                                  std::u16string(u"**CHAVEMESTRES**"), 0));
    EXPECT_CALL(rep, InicializarListaFuncionarios());
    // The expected fields show the shaping: the name is upper-cased with é dropped to JOS DA
    // SILVA, matricula is passed three times, the display name becomes JOS and password 12 is
    // padded to 0012.
    EXPECT_CALL(rep, IncluirFuncionariosLista(
                         std::u16string(u"JOS DA SILVA"), std::u16string(u"12345678901"),
                         std::u16string(u"1001"), std::u16string(u"1001"), std::u16string(u"1001"),
                         std::u16string(u"JOS"), std::u16string(u"0012"), false, false));
    // A send answer of 2 makes the call return false with Resultado Timeout, as the checks below
    // assert.
    EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).WillOnce(Return(2));
  }
  EXPECT_CALL(rep, IncluirCpfFuncionarioListaExclusao(_)).Times(0);
  EXPECT_CALL(rep, EnviarListaExclusaoFuncionarios()).Times(0);
  // ALTERAR goes to the inclusion list like INSERIR, so the deletion calls above must not occur.
  Memo({Documento(u"ALTERAR")});

  EXPECT_FALSE(Envia());
  EXPECT_EQ(janela.Resultado, u"Timeout");
  EXPECT_EQ(janela.lbStatus.Get(), u"Aguarde..");
  EXPECT_EQ(janela.Memo1.Count(), 1u);  // the caller's documents stay
  // A timed-out send writes nothing to the host log.
  EXPECT_TRUE(host.log.empty());
}

TEST_F(EnviaFuncionariosTest, DeletionSendsOnlyTheDeletionListWithTheKey) {
  auto& rep = factory.Prepare();
  {
    InSequence ordem;
    EXPECT_CALL(rep, InicializarListaFuncionarios());
    // The deletion entry is keyed by the document's pis value.
    EXPECT_CALL(rep, IncluirCpfFuncionarioListaExclusao(std::u16string(u"98765432100")));
    EXPECT_CALL(rep, EnviarListaExclusaoFuncionarios()).WillOnce(Return(0));
  }
  EXPECT_CALL(rep, IncluirFuncionariosLista).Times(0);
  EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).Times(0);
  Memo({Documento(u"EXCLUIR", u"98765432100")});

  // A deletion answer of 0 counts as success and leaves Resultado empty.
  EXPECT_TRUE(Envia());
  EXPECT_EQ(janela.Resultado, u"");
}

TEST_F(EnviaFuncionariosTest, OperacaoDecidesTheListByItsFirstThreeLetters) {
  struct Case {
    std::u16string operacao;
    bool exclusao;
  };
  // Only a case-insensitive EXC prefix selects deletion: EX is too short and a leading space
  // shifts the letters, so both fall to the inclusion list, as does an empty operacao.
  const Case cases[] = {{u"EXCLUIR", true},  {u"exc", true},  {u"Exclusao", true},
                        {u"EX", false},      {u"", false},    {u"INSERIR", false},
                        {u"ALTERAR", false}, {u" EXC", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.operacao));
    auto& rep = factory.Prepare();
    EXPECT_CALL(rep, EnviarListaExclusaoFuncionarios()).Times(c.exclusao ? 1 : 0);
    // For a single document exactly one of the two sends happens.
    EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).Times(c.exclusao ? 0 : 1);
    Memo({Documento(c.operacao)});
    EXPECT_TRUE(Envia());
    ::testing::Mock::VerifyAndClearExpectations(&rep);
  }
}

TEST_F(EnviaFuncionariosTest, FingerprintCheckOnlyForAnUpperCaseS) {
  // Only an upper-case S as first character turns the check on, so Sim counts while s, N, empty
  // and a leading space do not.
  const std::pair<std::u16string, bool> cases[] = {{u"S", true},  {u"Sim", true}, {u"s", false},
                                                   {u"N", false}, {u"", false},   {u" S", false}};
  for (const auto& [valor, verifica] : cases) {
    SCOPED_TRACE(Utf16ToUtf8(valor));
    auto& rep = factory.Prepare();
    // The eighth argument is the fingerprint flag; the ninth stays false in every case.
    EXPECT_CALL(rep, IncluirFuncionariosLista(_, _, _, _, _, _, _, verifica, false));
    Memo({Documento(u"INSERIR", u"1", valor)});
    EXPECT_TRUE(Envia());
    ::testing::Mock::VerifyAndClearExpectations(&rep);
  }
}

TEST_F(EnviaFuncionariosTest, WithBothKindsTheDeletionListDecides) {
  struct Case {
    int inclusao;
    int exclusao;
    bool resultado;
    std::u16string texto;
  };
  // With both kinds present the result follows the deletion answer: deletion 0 succeeds, while 3,
  // 4 and 9 fail with Repouso, Aguardando and no text.
  const Case cases[] = {{1, 0, true, u""},
                        {0, 3, false, u"Repouso"},
                        {0, 4, false, u"Aguardando"},
                        {0, 9, false, u""}};
  for (const auto& c : cases) {
    // Labels each case by both answers, e.g. inclusion 0 and deletion 3 shows as 3.
    SCOPED_TRACE(c.inclusao * 10 + c.exclusao);
    auto& rep = factory.Prepare();
    {
      InSequence ordem;
      // Both inclusion documents are gathered and sent first, then the list is reset for the
      // single deletion, even though the deletion sits between them in the memo.
      EXPECT_CALL(rep, InicializarListaFuncionarios());
      EXPECT_CALL(rep, IncluirFuncionariosLista(_, std::u16string(u"111"), _, _, _, _, _, _, _));
      EXPECT_CALL(rep, IncluirFuncionariosLista(_, std::u16string(u"333"), _, _, _, _, _, _, _));
      EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).WillOnce(Return(c.inclusao));
      EXPECT_CALL(rep, InicializarListaFuncionarios());
      EXPECT_CALL(rep, IncluirCpfFuncionarioListaExclusao(std::u16string(u"222")));
      EXPECT_CALL(rep, EnviarListaExclusaoFuncionarios()).WillOnce(Return(c.exclusao));
    }
    Memo({Documento(u"INSERIR", u"111"), Documento(u"EXCLUIR", u"222"),
          Documento(u"ALTERAR", u"333")});
    EXPECT_EQ(Envia(), c.resultado);
    EXPECT_EQ(janela.Resultado, c.texto);
    ::testing::Mock::VerifyAndClearExpectations(&rep);
  }
}

TEST_F(EnviaFuncionariosTest, EmptyMemoSendsNothingAndSucceeds) {
  auto& rep = factory.Prepare();
  EXPECT_CALL(rep, InicializarListaFuncionarios()).Times(0);
  EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).Times(0);
  EXPECT_CALL(rep, EnviarListaExclusaoFuncionarios()).Times(0);
  Memo({});
  // With no documents no list is started and the send still reports success.
  EXPECT_TRUE(Envia());
  EXPECT_EQ(janela.Resultado, u"");
}

TEST_F(EnviaFuncionariosTest, RefusedEmployeesAreLoggedAndTheListIsStillSent) {
  auto& rep = factory.Prepare();
  std::vector<std::u16string> linhas;
  // Nineteen documents whose pis values -1 to 17 double as the code each add returns.
  EXPECT_CALL(rep, IncluirFuncionariosLista).Times(19);
  for (int codigo = -1; codigo <= 17; ++codigo) {
    linhas.push_back(Documento(u"INSERIR", ToU16(codigo)));
    ON_CALL(rep, IncluirFuncionariosLista(_, ToU16(codigo), _, _, _, _, _, _, _))
        .WillByDefault(Return(codigo));
  }
  EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).WillOnce(Return(0));
  Memo(linhas);

  // Refusals do not stop the send: the list still goes out, and its answer 0 makes the call
  // succeed.
  EXPECT_TRUE(Envia());
  const std::vector<std::u16string> esperado = {
      u"ERRO: ERRO_NOME",
      u"ERRO: ERRO_CPF",
      u"ERRO: ERRO_CARTAO",
      u"ERRO: ERRO_NOME_EXIBICAO",
      u"ERRO: ERRO_TECLADO",
      u"ERRO: ERRO_SENHA",
      u"ERRO: ERRO_VERIFICA_BIO",
      u"ERRO: ERRO_CPF_REPETIDO",
      u"ERRO: ERRO_CARTAO_REPETIDO",
      u"ERRO: ERRO_LIMITE_FUNCIONARIOS",
      u"ERRO: ERRO_DE_CONVERSAO",
      u"ERRO: ERRO_CARTAO_PROX_REPETIDO",
      u"ERRO: ERRO_TECLADO_REPETIDO",
      u"ERRO: ERRO_CARTAO_PROX",
      u"ERRO: ERRO_CARACTER_INVALIDO_NOME",
      u"ERRO: ERRO_CARACTER_INVALIDO_NOME_EXIBICAO",
  };
  // Sixteen codes are logged by name in this order; the other three of the nineteen add no log
  // line and are not counted as refused.
  EXPECT_EQ(host.log, esperado);
  EXPECT_EQ(janela.FuncionariosRecusados, 16);
}

TEST_F(EnviaFuncionariosTest, OnlySetUpAnswerSixRefusesTheCpf) {
  auto& aceita = factory.Prepare();
  // A set-up answer of 1 lets the send go ahead.
  ON_CALL(aceita, DefinirParametrosComunicacao).WillByDefault(Return(1));
  EXPECT_CALL(aceita, EnviarListaIndividualFuncionarios()).WillOnce(Return(0));
  Memo({Documento(u"INSERIR")});
  janela.Show();
  EXPECT_TRUE(Envia());

  auto& recusa = factory.Prepare();
  // Answer 6 stops the send before the list is touched and sets the CPF message.
  ON_CALL(recusa, DefinirParametrosComunicacao).WillByDefault(Return(6));
  EXPECT_CALL(recusa, InicializarListaFuncionarios()).Times(0);
  EXPECT_CALL(recusa, EnviarListaIndividualFuncionarios()).Times(0);
  EXPECT_FALSE(Envia());
  EXPECT_EQ(janela.Resultado, u"Informe um CPF válido!");
  // After this refusal the window is no longer visible, unlike after an exception.
  EXPECT_FALSE(janela.Visible());
}

TEST_F(EnviaFuncionariosTest, ComponentFailureGivesExcecaoAndLogsNothing) {
  auto& rep = factory.Prepare();
  // An SDK exception while adding aborts the send before the list is sent.
  EXPECT_CALL(rep, IncluirFuncionariosLista).WillOnce(Throw(sdk::SdkError("falha de automação")));
  EXPECT_CALL(rep, EnviarListaIndividualFuncionarios()).Times(0);
  Memo({Documento(u"INSERIR")});
  janela.Show();
  EXPECT_FALSE(Envia());
  EXPECT_EQ(janela.Resultado, u"Exceção");
  // The window stays shown and nothing reaches the host log.
  EXPECT_TRUE(janela.Visible());
  EXPECT_TRUE(host.log.empty());
}

}  // namespace
}  // namespace quelvar::clock
