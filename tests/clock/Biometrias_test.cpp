/*
 * Tests the clock's template-list operations against a mocked SDK through the JanelaTeste fixture.
 * They cover listing the CPFs the clock holds, fetching or deleting templates for CPFs taken from
 * Memo1, and sending template records. PorListaTest simulates the clock's list in lista_ and
 * posicao_, scripts the request answers and runs each case for both fetch and delete. The checks
 * cover the records in mmDigitais, the Resultado text, window visibility, pauses and request
 * counts.
 */
#include <gmock/gmock.h>

#include <map>

#include "JanelaTeste.h"
#include "clock/Biometrias.h"
#include "clock/LeTag.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::ReturnRoundRobin;
using Linhas = std::vector<std::u16string>;

using ListaBioTest = JanelaTeste;

// Each position read selects one entry and LerCPF supplies its CPF, so two entries give two <pis>
// lines in Memo1, in read order, and an empty Resultado.
TEST_F(ListaBioTest, ListsTheCpfsOfTheClocksTemplateList) {
  auto& rep = factory.Prepare();
  EXPECT_CALL(rep, InicializarListaBio());
  EXPECT_CALL(rep, SolicitarListaBioFuncionarios()).WillOnce(Return(0));
  EXPECT_CALL(rep, LerQtdeListaBio()).WillOnce(Return(2));
  EXPECT_CALL(rep, LerPosicaoListaBio(0)).WillOnce(Return(1));  // not looked at
  EXPECT_CALL(rep, LerPosicaoListaBio(1)).WillOnce(Return(0));
  EXPECT_CALL(rep, LerCPF()).WillOnce(Return(u"111")).WillOnce(Return(u"222"));
  EXPECT_TRUE(Chama(&TfQuelVar::SolicitaListaUusariosBio));
  EXPECT_EQ(janela.Memo1.Lines(), (Linhas{u"<pis>111</pis>", u"<pis>222</pis>"}));
  EXPECT_EQ(janela.Resultado, u"");
}

// A refused list request must not read as a clock without templates.
TEST_F(ListaBioTest, RefusedListRequestIsAFailureWithAnEmptyList) {
  // Code 2 maps to the word Timeout, while 9 and -1 both give kFalhaListaBio. In every case the
  // count is never read, Memo1 stays empty and the window stays shown.
  const std::pair<std::int32_t, std::u16string_view> casos[] = {
      {2, u"Timeout"}, {9, kFalhaListaBio}, {-1, kFalhaListaBio}};
  for (const auto& [codigo, texto] : casos) {
    auto& rep = factory.Prepare();
    EXPECT_CALL(rep, SolicitarListaBioFuncionarios()).WillOnce(Return(codigo));
    EXPECT_CALL(rep, LerQtdeListaBio()).Times(0);
    janela.Show();
    EXPECT_FALSE(Chama(&TfQuelVar::SolicitaListaUusariosBio)) << codigo;
    EXPECT_EQ(janela.Resultado, texto) << codigo;
    EXPECT_TRUE(janela.Memo1.Empty()) << codigo;
    EXPECT_TRUE(janela.Visible()) << codigo;
  }
}

// Fetching and deleting templates share their exchange; only the request
// made on the caller's list differs.
struct PorLista {
  const char* nome;
  bool (TfQuelVar::*operacao)(std::u16string, std::int32_t, std::u16string, std::u16string,
                              std::int32_t);
  bool exclui;  // the request is the deletion send, not the template request
};

class PorListaTest : public JanelaTeste, public ::testing::WithParamInterface<PorLista> {
 protected:
  // A clock that holds templates for the CPFs put into its list; the
  // request answers `respostas` in turn, the last one from then on.
  testing::MockRepSdk& Relogio(std::vector<std::int32_t> respostas) {
    auto& rep = factory.Prepare();
    // InicializarListaBio empties the simulated list and each inclusion appends to it, so
    // LerQtdeListaBio reports how many CPFs the operation put in. A position read only selects
    // which entry the readers return.
    ON_CALL(rep, InicializarListaBio()).WillByDefault(Invoke([this] { lista_.clear(); }));
    ON_CALL(rep, IncluirCpfFuncionarioListaBio(_))
        .WillByDefault(Invoke([this](const std::u16string& cpf) {
          lista_.push_back(cpf);
          return 0;
        }));
    ON_CALL(rep, LerQtdeListaBio()).WillByDefault(Invoke([this] {
      return static_cast<std::int32_t>(lista_.size());
    }));
    ON_CALL(rep, LerPosicaoListaBio(_)).WillByDefault(Invoke([this](std::int32_t p) {
      posicao_ = static_cast<size_t>(p);
      return 0;
    }));
    ON_CALL(rep, LerCPF()).WillByDefault(Invoke([this] { return Selecionado(); }));
    // Templates are derived from the selected CPF, so CPF 111 gives T1-111 and T2-111, and each
    // record can be checked against its CPF.
    ON_CALL(rep, LerTemplate()).WillByDefault(Invoke([this] { return u"T1-" + Selecionado(); }));
    ON_CALL(rep, LerTemplate2()).WillByDefault(Invoke([this] { return u"T2-" + Selecionado(); }));
    respostas_ = std::move(respostas);
    ON_CALL(rep, SolicitarTemplatesListaBio()).WillByDefault(Invoke([this] {
      return Responde(false);
    }));
    ON_CALL(rep, EnviarListaBioExclusao()).WillByDefault(Invoke([this] { return Responde(true); }));
    return rep;
  }
  // Only the request that belongs to the parameter's operation consumes scripted answers; the
  // other is counted in outros_ and answers 0. With {4, -1, 4, 0}, calls one to four get 4, -1, 4
  // and 0, and any later call repeats the last answer, 0.
  std::int32_t Responde(bool exclusao) {
    if (exclusao != GetParam().exclui) {
      ++outros_;
      return 0;
    }
    return respostas_[std::min(pedidos_++, respostas_.size() - 1)];
  }
  // A position past the end of the list yields an empty CPF.
  std::u16string Selecionado() const {
    return posicao_ < lista_.size() ? lista_[posicao_] : std::u16string();
  }
  bool Executa() { return Chama(GetParam().operacao); }
  void CarregaMemo(const Linhas& linhas) {
    janela.Memo1.Clear();
    for (const auto& linha : linhas) janela.Memo1.Add(linha);
  }

  Linhas lista_;
  size_t posicao_ = 0;
  std::vector<std::int32_t> respostas_;
  size_t pedidos_ = 0;  // calls of the operation's request
  int outros_ = 0;      // calls of the other operation's request
};

TEST_P(PorListaTest, ActsOnTheCallersListAndWritesOneRecordPerLine) {
  Relogio({0});
  // The second line shows that the <pis> tag is found inside surrounding text and with its opening
  // tag in capitals, giving CPF 222.
  CarregaMemo({u"<pis>111</pis>", u"x<PIS>222</pis>y"});
  EXPECT_TRUE(Executa());
  EXPECT_EQ(janela.mmDigitais.Lines(),
            (Linhas{u"<digital><pis>111</pis><dig1>T1-111</dig1><dig2>T2-111</dig2></digital>",
                    u"<digital><pis>222</pis><dig1>T1-222</dig1><dig2>T2-222</dig2></digital>"}));
  EXPECT_EQ(janela.Resultado, u"");
  EXPECT_EQ(pedidos_, 1u);
  EXPECT_EQ(outros_, 0);
  EXPECT_EQ(janela.Memo1.Count(), 2u);  // the input stays
}

// Without CarregaMemo, Memo1 keeps the fixture's initial line. The operation turns that line into
// exactly one inclusion with an empty CPF and one record with templates T1- and T2-.
TEST_P(PorListaTest, InitialMemoLineBecomesOneEmptyCpf) {
  auto& rep = Relogio({0});
  EXPECT_CALL(rep, IncluirCpfFuncionarioListaBio(std::u16string()));
  EXPECT_TRUE(Executa());
  EXPECT_EQ(janela.mmDigitais.Lines(),
            Linhas{u"<digital><pis></pis><dig1>T1-</dig1><dig2>T2-</dig2></digital>"});
}

// An empty Memo1 includes nothing, so the request is never made. The operation still succeeds and
// clears mmDigitais.
TEST_P(PorListaTest, EmptyMemoAsksNothingAndClearsTheRecords) {
  Relogio({0});
  CarregaMemo({});
  EXPECT_TRUE(Executa());
  EXPECT_EQ(pedidos_, 0u);
  EXPECT_TRUE(janela.mmDigitais.Empty());
}

// Answers 4 and -1 count as busy and are asked again; the fourth request gets 0. The 2 listed
// employees plus the 4 requests make 6 message steps, and the test clock reports 6 ms slept.
TEST_P(PorListaTest, BusyAnswersAreRepeatedWithAPauseEach) {
  Relogio({4, -1, 4, 0});
  CarregaMemo({u"<pis>111</pis>", u"<pis>222</pis>"});
  EXPECT_TRUE(Executa());
  EXPECT_EQ(pedidos_, 4u);
  EXPECT_EQ(janela.mmDigitais.Count(), 2u);
  // One pause per listed employee and per request.
  EXPECT_EQ(app.message_steps, 6);
  EXPECT_EQ(app.clock.Slept(), std::chrono::milliseconds(6));
}

// A clock that always answers 4 is asked exactly kLimitePedidosOcupado times. The failure hides
// the window and leaves the earlier mmDigitais line untouched.
TEST_P(PorListaTest, ClockBusyForEverEndsAtTheBoundWithTheFailureText) {
  Relogio({4});
  CarregaMemo({u"<pis>111</pis>"});
  janela.mmDigitais.Clear();
  janela.mmDigitais.Add(u"anterior");
  janela.Show();
  EXPECT_FALSE(Executa());
  EXPECT_EQ(pedidos_, static_cast<size_t>(kLimitePedidosOcupado));
  EXPECT_EQ(janela.Resultado, kFalhaTemplates);
  EXPECT_FALSE(janela.Visible());
  EXPECT_EQ(janela.mmDigitais.Lines(), Linhas{u"anterior"});
}

TEST_P(PorListaTest, FailureTexts) {
  struct Caso {
    const char* nome;
    std::int32_t lista;         // answer of the list request
    std::int32_t inclusao;      // answer of every CPF inclusion
    std::int32_t quantidade;    // what the component then counts
    std::int32_t pedido;        // answer of the request on the list
    std::u16string_view texto;  // empty: success
  };
  // Here a request code of 2 gives kFalhaTemplates rather than a Timeout word. The last two cases
  // show that a refused inclusion decides nothing by itself: the count read back does, with 0
  // failing before any request and 1 going on to succeed.
  const Caso casos[] = {
      {"list refused", 2, 0, 1, 0, kFalhaListaBio},
      {"request refused", 0, 0, 1, 9, kFalhaTemplates},
      {"request answers a word code", 0, 0, 1, 2, kFalhaTemplates},
      {"last inclusion refused, nothing asked", 0, 5, 0, 0, kFalhaTemplates},
      {"inclusion refused, then asked", 0, 5, 1, 0, u""},
  };
  for (const auto& caso : casos) {
    auto& rep = Relogio({caso.pedido});
    ON_CALL(rep, SolicitarListaBioFuncionarios()).WillByDefault(Return(caso.lista));
    ON_CALL(rep, IncluirCpfFuncionarioListaBio(_)).WillByDefault(Return(caso.inclusao));
    ON_CALL(rep, LerQtdeListaBio()).WillByDefault(Return(caso.quantidade));
    // A refused list request must stop before any CPF is included.
    if (caso.lista != 0) EXPECT_CALL(rep, IncluirCpfFuncionarioListaBio(_)).Times(0);
    CarregaMemo({u"<pis>111</pis>"});
    janela.mmDigitais.Clear();
    janela.Show();
    EXPECT_EQ(Executa(), caso.texto.empty()) << caso.nome;
    EXPECT_EQ(janela.Resultado, caso.texto) << caso.nome;
    EXPECT_EQ(janela.Visible(), caso.texto.empty()) << caso.nome;
    EXPECT_EQ(janela.mmDigitais.Count(), caso.texto.empty() ? 1u : 0u) << caso.nome;
  }
}

// Each parameter's nome names its instance, giving the suffixes Solicita and Exclui.
INSTANTIATE_TEST_SUITE_P(Biometrias, PorListaTest,
                         ::testing::Values(PorLista{"Solicita", &TfQuelVar::SolicitaBiometrias,
                                                    false},
                                           PorLista{"Exclui", &TfQuelVar::ExcluiBiometrias, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// What the sending of template records put into the component's list.
class EnviaBiometriasTest : public JanelaTeste {
 protected:
  // Each inclusion is logged as 1|cpf|template for the one-template call, or as 2|cpf|t1|t2 for
  // the two-template call. The send answers `codigo` exactly once.
  testing::MockRepSdk& Relogio(std::int32_t codigo) {
    auto& rep = factory.Prepare();
    ON_CALL(rep, IncluirFuncionarioListaBio(_, _))
        .WillByDefault(Invoke([this](const std::u16string& cpf, const std::u16string& t) {
          incluidos.push_back(u"1|" + cpf + u"|" + t);
          return 0;
        }));
    ON_CALL(rep, IncluirFuncionarioListaBioDuasDigitais(_, _, _))
        .WillByDefault(Invoke(
            [this](const std::u16string& cpf, const std::u16string& t1, const std::u16string& t2) {
              incluidos.push_back(u"2|" + cpf + u"|" + t1 + u"|" + t2);
              return 0;
            }));
    EXPECT_CALL(rep, EnviarListaBioFuncionarios()).WillOnce(Return(codigo));
    return rep;
  }
  Linhas incluidos;
};

TEST_F(EnviaBiometriasTest, RecordsBecomeInclusions) {
  struct Caso {
    const char* nome;
    Linhas memo;
    Linhas esperado;
  };
  // A single template uses the one-template call whichever slot holds it, and a record with no
  // template sends an empty one. A record without a lower-case closing </digital> is skipped, and
  // so is the plain Memo1 line that follows it.
  const Caso casos[] = {
      {"two templates",
       {u"<digital><pis>111</pis><dig1>AA</dig1><dig2>BB</dig2></digital>"},
       {u"2|111|AA|BB"}},
      {"first only",
       {u"<digital><pis>111</pis><dig1>AA</dig1><dig2></dig2></digital>"},
       {u"1|111|AA"}},
      {"second only",
       {u"<digital><pis>111</pis><dig1></dig1><dig2>BB</dig2></digital>"},
       {u"1|111|BB"}},
      {"none", {u"<digital><pis>111</pis><dig1></dig1><dig2></dig2></digital>"}, {u"1|111|"}},
      {"several, in order",
       {u"<digital><pis>1</pis><dig1>A</dig1><dig2>B</dig2></digital>",
        u"<digital><pis>2</pis><dig1>C</dig1><dig2></dig2></digital>"},
       {u"2|1|A|B", u"1|2|C"}},
      {"no closing tag", {u"<digital><pis>111</pis><dig1>AA</dig1>", u"Memo1"}, {}},
      {"closing tag in capitals",
       {u"<digital><pis>111</pis><dig1>AA</dig1><dig2>BB</dig2></DIGITAL>"},
       {}},
      {"empty list", {}, {}},
  };
  for (const auto& caso : casos) {
    incluidos.clear();
    Relogio(0);
    janela.Memo1.Clear();
    for (const auto& linha : caso.memo) janela.Memo1.Add(linha);
    app.message_steps = 0;
    EXPECT_TRUE(Chama(&TfQuelVar::EnviaBiometrias)) << caso.nome;
    EXPECT_EQ(incluidos, caso.esperado) << caso.nome;
    // One message step per inclusion: two for the several-records case and none when every record
    // is skipped.
    EXPECT_EQ(app.message_steps, static_cast<int>(caso.esperado.size())) << caso.nome;
    EXPECT_EQ(janela.Memo1.Lines(), caso.memo) << caso.nome;  // the input stays
  }
}

TEST_F(EnviaBiometriasTest, SendCodeDecides) {
  // Only 0 succeeds. Codes 2 and 4 set the words Timeout and Aguardando, 9 fails with an empty
  // Resultado, and no code hides the window.
  const std::pair<std::int32_t, const char16_t*> casos[] = {
      {0, u""}, {2, u"Timeout"}, {4, u"Aguardando"}, {9, u""}};
  for (const auto& [codigo, texto] : casos) {
    Relogio(codigo);
    janela.Show();
    EXPECT_EQ(Chama(&TfQuelVar::EnviaBiometrias), codigo == 0) << codigo;
    EXPECT_EQ(janela.Resultado, texto) << codigo;
    EXPECT_TRUE(janela.Visible()) << codigo;
  }
}

}  // namespace
}  // namespace quelvar::clock
