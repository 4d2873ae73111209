// The configuration and employer queries, and the refusal of the operator's
// CPF across every further operation.
#include <gmock/gmock.h>

#include "JanelaTeste.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;

// The 33 elements of the configuration document, in the order the operation writes them; the
// expected strings below are built from this order.
const char16_t* const kTagsConfiguracao[] = {
    u"InicioHorarioVerao",
    u"FimHorarioVerao",
    u"FormatoCartaoBarras",
    u"NumDigitosFixos",
    u"FormatoCartaoProx",
    u"SenhaComunicacao",
    u"SenhaBiometria",
    u"SenhaPendrive",
    u"GatewayRep",
    u"MascaraRede",
    u"Porta",
    u"PortaServidorRep",
    u"RepIniciaConexao",
    u"TempoConexaoEspera",
    u"IpServidor",
    u"IntervaloConexao",
    u"HostHabilitado",
    u"DNS",
    u"HostDNS",
    u"CapturaAdaptativa",
    u"FiltroDigitalLatente",
    u"NivelSegIdentificacao",
    u"TimeOutCaptura",
    u"NivelSegVerificacao",
    u"NivelLFD",
    u"NivelSegIdentificacaoLC",
    u"TimeOutCapturaLC",
    u"DedoDuplicado",
    u"NivelSegIdentificacaoLM",
    u"NivelSegVerificacaoLM",
    u"TimeOutCapturaLM",
    u"DedoDuplicadoLM",
    u"NivelFFD",
};

using ConsultasTest = JanelaTeste;

// Mocks left at their defaults return empty text, so every element is present and empty, for
// example <Porta></Porta>.
TEST_F(ConsultasTest, ConfigurationWithEmptyReadersIsThirtyThreeEmptyElements) {
  factory.Prepare();
  std::u16string esperado;
  for (const char16_t* tag : kTagsConfiguracao) {
    esperado += u"<" + std::u16string(tag) + u"></" + std::u16string(tag) + u">";
  }
  EXPECT_TRUE(Chama(&TfQuelVar::SolicitaConfiguracoes));
  EXPECT_EQ(janela.Resultado, esperado);
  // The start and end checks pin the first and last elements, whatever lies between them.
  EXPECT_TRUE(janela.Resultado.starts_with(u"<InicioHorarioVerao></InicioHorarioVerao>"));
  EXPECT_TRUE(janela.Resultado.ends_with(u"<NivelFFD></NivelFFD>"));
}

// Each reader feeds its own element: a value given by one reader must land in
// the element of its name, unchanged.
TEST_F(ConsultasTest, ConfigurationValuesLandInTheirElements) {
  auto& rep = factory.Prepare();
  ON_CALL(rep, LerIpServidor()).WillByDefault(Return(u"192.168.0.10"));
  // A value holding <, > and & is expected verbatim, so values go into the document without
  // escaping.
  ON_CALL(rep, LerSenhaComunicacao()).WillByDefault(Return(u"a<b>&c"));
  ON_CALL(rep, LerNivelFFD()).WillByDefault(Return(u"3"));
  ON_CALL(rep, LerPorta()).WillByDefault(Return(u"3000"));
  ON_CALL(rep, LerPortaServidorRep()).WillByDefault(Return(u"5000"));
  ASSERT_TRUE(Chama(&TfQuelVar::SolicitaConfiguracoes));
  EXPECT_NE(janela.Resultado.find(u"<IpServidor>192.168.0.10</IpServidor>"), std::u16string::npos);
  EXPECT_NE(janela.Resultado.find(u"<SenhaComunicacao>a<b>&c</SenhaComunicacao>"),
            std::u16string::npos);
  // The two port elements must sit side by side, which checks both their values and the order of
  // their readers.
  EXPECT_NE(janela.Resultado.find(u"<Porta>3000</Porta><PortaServidorRep>5000</PortaServidorRep>"),
            std::u16string::npos);
  EXPECT_TRUE(janela.Resultado.ends_with(u"<NivelFFD>3</NivelFFD>"));
}

TEST_F(ConsultasTest, RequestCodesAndTheReadersThatRunWhateverTheCode) {
  struct Caso {
    std::int32_t codigo;
    bool resultado;
    bool documento;  // Resultado still holds the document
    const char16_t* palavra;
  };
  // Code 0 succeeds with the document, 2 fails with Resultado holding only Timeout, and 7 fails
  // yet leaves the document. InSequence requires the first and last readers to follow the request
  // in all three cases, so the readers run even when the code fails.
  const Caso casos[] = {
      {0, true, true, nullptr}, {2, false, false, u"Timeout"}, {7, false, true, nullptr}};
  for (const auto& caso : casos) {
    {
      auto& rep = factory.Prepare();
      InSequence ordem;
      EXPECT_CALL(rep, SolicitarConfiguracoesRep()).WillOnce(Return(caso.codigo));
      EXPECT_CALL(rep, LerInicioHorarioVerao()).WillOnce(Return(u"01/11"));
      EXPECT_CALL(rep, LerNivelFFD()).WillOnce(Return(u"2"));
    }
    EXPECT_EQ(Chama(&TfQuelVar::SolicitaConfiguracoes), caso.resultado) << caso.codigo;
    if (caso.documento) {
      EXPECT_TRUE(janela.Resultado.starts_with(u"<InicioHorarioVerao>01/11</InicioHorarioVerao>"))
          << caso.codigo;
    } else {
      EXPECT_EQ(janela.Resultado, caso.palavra);
    }
  }
}

TEST_F(ConsultasTest, EmployerDocumentInOrderWithTheGeneralCpfReader) {
  auto& rep = factory.Prepare();
  {
    InSequence ordem;
    // Code 7 makes the operation fail, but the employer document is still built in reader order.
    EXPECT_CALL(rep, SolicitarDadosEmpregador()).WillOnce(Return(7));
    EXPECT_CALL(rep, LerRazaoSocial()).WillOnce(Return(u"Padaria <Pão & Cia>"));
    EXPECT_CALL(rep, LerLocal()).WillOnce(Return(u"Rua A, 1"));
    EXPECT_CALL(rep, LerCNPJ()).WillOnce(Return(u"12345678000199"));
    // The CPF element comes from LerCPF, the same reader the template tests use, and the CEI value
    // 0 is passed through as text.
    EXPECT_CALL(rep, LerCPF()).WillOnce(Return(u""));
    EXPECT_CALL(rep, LerCEI()).WillOnce(Return(u"0"));
  }
  EXPECT_FALSE(Chama(&TfQuelVar::SolicitaEmpregador));
  // The markup characters in the company name appear unescaped.
  EXPECT_EQ(janela.Resultado,
            u"<RazaoSocial>Padaria <Pão & Cia></RazaoSocial><Local>Rua A, 1</Local>"
            u"<CNPJ>12345678000199</CNPJ><CPF></CPF><CEI>0</CEI>");
}

// Whatever the operation, a refused CPF reaches no request, definition or
// list call, and leaves the caller's lists alone.
TEST_F(ConsultasTest, RefusedCpfSendsNothingForAnyOperation) {
  struct Caso {
    const char* nome;
    Operacao operacao;
  };
  // Wraps a member pointer into an Operacao that calls it on the given window through Chama.
  const auto simples = [](auto metodo) {
    return [metodo](TfQuelVar& j) { return Chama(j, metodo); };
  };
  const Caso casos[] = {
      {"SolicitaConfiguracoes", simples(&TfQuelVar::SolicitaConfiguracoes)},
      {"SolicitaEmpregador", simples(&TfQuelVar::SolicitaEmpregador)},
      {"SolicitaEmpregados", simples(&TfQuelVar::SolicitaEmpregados)},
      {"SolicitaListaUusariosBio", simples(&TfQuelVar::SolicitaListaUusariosBio)},
      {"SolicitaBiometrias", simples(&TfQuelVar::SolicitaBiometrias)},
      {"ExcluiBiometrias", simples(&TfQuelVar::ExcluiBiometrias)},
      {"EnviaBiometrias", simples(&TfQuelVar::EnviaBiometrias)},
      {"EnviaEmpresa",
       [](TfQuelVar& j) {
         // EnviaEmpresa takes its arguments directly, so it is wrapped by hand.
         return j.EnviaEmpresa(u"10.0.0.5", 3000, u"1", u"k", u"Empresa", u"Local", u"1",
                               u"12345678000199", u"", 5000);
       }},
  };
  for (const auto& caso : casos) {
    auto& rep = factory.Prepare();
    // DefinirParametrosComunicacao answering 1 refuses the operator's CPF; none of the
    // expectations below may then be met.
    EXPECT_CALL(rep, DefinirParametrosComunicacao(_, _, _, 0)).WillOnce(Return(1));
    EXPECT_CALL(rep, DefinirLocal(_)).Times(0);
    EXPECT_CALL(rep, DefinirEmpregador(_, _, _, _)).Times(0);
    EXPECT_CALL(rep, InicializarListaBio()).Times(0);
    EXPECT_CALL(rep, IncluirFuncionarioListaBio(_, _)).Times(0);
// Expands to a never-called expectation for each no-argument call named in the two SDK lists.
#define QUELVAR_NUNCA(nome) EXPECT_CALL(rep, nome()).Times(0);
    QUELVAR_SDK_INTEGER_CALLS(QUELVAR_NUNCA)
    QUELVAR_SDK_TEXT_READERS(QUELVAR_NUNCA)
#undef QUELVAR_NUNCA
    janela.Memo1.Clear();
    janela.Memo1.Add(u"<digital><pis>1</pis><dig1>A</dig1><dig2></dig2></digital>");
    janela.Show();
    // Each operation fails, sets the CPF prompt as Resultado and hides the window, while Memo1
    // keeps its one record.
    EXPECT_FALSE(caso.operacao(janela)) << caso.nome;
    EXPECT_EQ(janela.Resultado, u"Informe um CPF válido!") << caso.nome;
    EXPECT_FALSE(janela.Visible()) << caso.nome;
    EXPECT_EQ(janela.Memo1.Count(), 1u) << caso.nome;
    ::testing::Mock::VerifyAndClearExpectations(&rep);
  }
}

}  // namespace
}  // namespace quelvar::clock
