/*
 * Checks record collection and the faults a simulated clock can put in its way. The fixture holds
 * one current-generation clock with five generated records. Collection asks for one NSR with
 * SolicitarRegistroNsr, then polls LerStatusColeta until it reaches 2 or more. Status 2 comes with
 * the line, 4 means past the last NSR, and other values come from faults. Further tests cover
 * identification, silent clocks, a refused operator CPF, a component that cannot be created, and
 * slow answers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "common/Utf.h"
#include "external/sdk/RepSdk.h"
#include "external/sdk/simulator/Fleet.h"

namespace quelvar::sdk::simulator {
namespace {

// A valid CPF, used as the operator's CPF unless a test passes another.
constexpr char16_t kCpf[] = u"12345678909";

// A fleet with one clock of the current generation holding five records,
// reached the way the clock window reaches it.
class SimulatorCollectionTest : public ::testing::Test {
 protected:
  // Five records are generated from 2026-11-02 07:00 with ANA as the only employee who punches.
  SimulatorCollectionTest() {
    clock = fleet->Add(u"10.0.0.1", 3000, u"00014003750012345", u"5.02");
    RecordPlan plan;
    plan.quantidade = 5;
    plan.inicio = ParseMinute("2026-11-02T07:00");
    plan.funcionarios.resize(1);
    plan.funcionarios[0].nome = u"ANA SOUZA";
    plan.funcionarios[0].chave = u"12345678909";
    clock->GenerateRecords(plan);
  }

  std::unique_ptr<RepSdk> Connect(std::u16string ip = u"10.0.0.1", std::int32_t port = 3000,
                                  std::u16string cpf = kCpf) {
    auto rep = factory.Create();
    rep->DefinirPortaComunicacao(port);
    // The parameters' answer is kept in last_parameters instead of being checked here, so refusal
    // tests still get a component to work with.
    last_parameters = rep->DefinirParametrosComunicacao(cpf, ip, u"**CHAVEMESTRES**", 0);
    return rep;
  }

  // Requests one NSR and polls until the status leaves "working" (at most
  // `limit` asks); returns the final status and how many asks it took.
  std::pair<std::int32_t, int> Poll(RepSdk& rep, std::int32_t nsr, int limit = 50) {
    EXPECT_EQ(rep.SolicitarRegistroNsr(nsr), 0);
    int asks = 1;
    std::int32_t status = rep.LerStatusColeta();
    // Status 0 and 1 both count as still working. The first read counts as an ask, so a line that
    // is ready at once gives 1.
    while (status < 2 && asks < limit) {
      status = rep.LerStatusColeta();
      ++asks;
    }
    return {status, asks};
  }

  std::shared_ptr<Fleet> fleet = std::make_shared<Fleet>();
  SimulatorFactory factory{fleet};
  std::shared_ptr<SimulatedClock> clock;
  std::int32_t last_parameters = -1;
};

TEST_F(SimulatorCollectionTest, HandsOutEveryRecordThenReportsTheEnd) {
  auto rep = Connect();
  ASSERT_EQ(last_parameters, 0);
  for (std::int32_t nsr = 1; nsr <= 5; ++nsr) {
    const auto [status, asks] = Poll(*rep, nsr);
    EXPECT_EQ(status, 2) << nsr;
    EXPECT_EQ(asks, 1) << nsr;  // a healthy clock has the line at once
    // The result is read before the line, in the order the clock window uses.
    rep->LerResultadoColeta();
    EXPECT_EQ(rep->LerRegistroLinha(), *clock->Record(nsr));
    // The line opens with its own NSR in nine digits, for example "000000003" for NSR 3.
    EXPECT_EQ(rep->LerRegistroLinha().substr(0, 9), ToU16(1000000000 + nsr).substr(1));
  }
  // NSR 6 is past the five records, so status 4 with no line. NSR 600 far past the end gives the
  // same.
  EXPECT_EQ(Poll(*rep, 6).first, 4);
  EXPECT_EQ(rep->LerRegistroLinha(), u"");
  EXPECT_EQ(Poll(*rep, 600).first, 4);
}

TEST_F(SimulatorCollectionTest, RecordsAddedLaterAreCollectedByTheNextComponent) {
  // This first component sees only five records and answers 4 for NSR 6.
  EXPECT_EQ(Poll(*Connect(), 6).first, 4);
  const auto line = clock->Punch(u"12345678909", ParseMinute("2026-11-10T08:00"));
  auto rep = Connect();  // a fresh component reaches the same clock
  // The punch became NSR 6, and the new component collects it with status 2.
  EXPECT_EQ(Poll(*rep, 6).first, 2);
  EXPECT_EQ(rep->LerRegistroLinha(), line);
}

TEST_F(SimulatorCollectionTest, CollectionFaults) {
  struct Case {
    const char* name;
    Faults faults;
    std::int32_t nsr;
    std::int32_t status;
    int asks;
    bool line;
  };
  Faults working;
  working.polls_trabalhando = 3;
  Faults last3;
  last3.status3_no_ultimo = true;
  Faults chosen;
  chosen.status_por_nsr = {{2, 5}, {3, 7}, {4, 0}};
  Faults stuck;
  stuck.coleta_presa = true;
  // A working fault of 3 gives three working answers and then the real one on the fourth ask, even
  // past the end. Status 3 replaces 2 only on the last NSR, 5. NSR 4 mapped to 0 and a stuck
  // collection never leave working, so they use all 50 asks.
  const Case cases[] = {
      {"working three polls", working, 1, 2, 4, true},
      {"working, then the end", working, 9, 4, 4, false},
      {"last with 3", last3, 5, 3, 1, true},
      {"not last with 3", last3, 4, 2, 1, true},
      {"status 5 for NSR 2", chosen, 2, 5, 1, false},
      {"status 7 for NSR 3", chosen, 3, 7, 1, false},
      {"NSR 4 never ready", chosen, 4, 0, 50, false},
      {"other NSRs untouched", chosen, 1, 2, 1, true},
      {"stuck", stuck, 1, 1, 50, false},
  };
  for (const auto& c : cases) {
    // SetFaults replaces the previous case's faults, so only this case's faults apply.
    clock->SetFaults(c.faults);
    auto rep = Connect();
    const auto [status, asks] = Poll(*rep, c.nsr);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(asks, c.asks) << c.name;
    EXPECT_EQ(rep->LerRegistroLinha().empty(), !c.line) << c.name;
  }
}

TEST_F(SimulatorCollectionTest, IdentifiesTheClock) {
  clock->SetBiometricModel(u"FP-300");
  auto rep = Connect();
  ASSERT_EQ(rep->SolicitarInformacoesRep(), 0);
  EXPECT_EQ(rep->LerVersaoFirmware(), u"5.02");
  EXPECT_EQ(rep->LerModeloBiometrico(), u"FP-300");
  // With nothing else set, the clock reports its status as "Em operação".
  EXPECT_EQ(rep->LerStatusRep(), u"Em operação");
  EXPECT_EQ(rep->LerNumSerieRep(), u"00014003750012345");
}

// Whatever the request, a clock that does not answer gives its code and no
// data; the readers then give empty texts.
TEST_F(SimulatorCollectionTest, ClocksThatDoNotAnswer) {
  for (std::int32_t code : {2, 3, 4}) {
    Faults faults;
    faults.sem_resposta = code;
    clock->SetFaults(faults);
    auto rep = Connect();
    // Setting the parameters still answers 0, because the silence shows only when a request is
    // made.
    EXPECT_EQ(last_parameters, 0);
    // Every request, whether it reads or sends, answers the fault's code, and the readers then
    // give empty texts.
    EXPECT_EQ(rep->SolicitarInformacoesRep(), code);
    EXPECT_EQ(rep->LerNumSerieRep(), u"");
    EXPECT_EQ(rep->SolicitarRegistroNsr(1), code);
    EXPECT_EQ(rep->SolicitarListaFuncionarios(), code);
    EXPECT_EQ(rep->EnviarListaIndividualFuncionarios(), code);
    EXPECT_EQ(rep->SolicitarDadosEmpregador(), code);
    EXPECT_EQ(rep->SolicitarListaBioFuncionarios(), code);
  }
  clock->SetFaults({});
  auto nobody = Connect(u"10.0.0.9");  // no clock was put at this address
  // An address with no clock answers 2, like a clock that does not respond.
  EXPECT_EQ(nobody->SolicitarInformacoesRep(), 2);
  EXPECT_EQ(nobody->SolicitarRegistroNsr(1), 2);
  // A clock is found by address and port together, so the right address on port 3001 answers 2.
  EXPECT_EQ(Connect(u"10.0.0.1", 3001)->SolicitarInformacoesRep(), 2);  // same address, other port
}

TEST_F(SimulatorCollectionTest, RefusedCpfKeepsEveryExchangeFromTheClock) {
  struct Case {
    const char16_t* cpf;
    Faults faults;
    std::int32_t answer;
  };
  Faults refuse_all;
  refuse_all.recusa_cpf = true;
  Faults code6;
  code6.codigo_recusa_cpf = 6;
  // Malformed CPFs are refused with 1, and punctuation is not stripped first. recusa_cpf refuses
  // even a valid CPF, and codigo_recusa_cpf replaces the code a refused CPF gets.
  const Case cases[] = {
      {u"12345678900", {}, 1},     // wrong check digit
      {u"1234567890", {}, 1},      // ten digits
      {u"", {}, 1},                //
      {u"123.456.789-09", {}, 1},  // punctuation is not stripped
      {kCpf, refuse_all, 1},       // the clock refuses any CPF
      {u"12345678900", code6, 6},  // the clock's refusal code
  };
  for (const auto& c : cases) {
    clock->SetFaults(c.faults);
    auto rep = Connect(u"10.0.0.1", 3000, c.cpf);
    EXPECT_EQ(last_parameters, c.answer) << Utf16ToUtf8(c.cpf);
    // Once the CPF is refused, every later request on this component answers 1, whatever its kind.
    EXPECT_EQ(rep->SolicitarInformacoesRep(), 1);
    EXPECT_EQ(rep->SolicitarRegistroNsr(1), 1);
    rep->InicializarListaFuncionarios();
    rep->IncluirCpfFuncionarioListaExclusao(u"52998224725");
    EXPECT_EQ(rep->EnviarListaExclusaoFuncionarios(), 1);
  }
  // An unknown address refuses a bad CPF the same way.
  Connect(u"10.0.0.9", 3000, u"1");
  EXPECT_EQ(last_parameters, 1);
}

TEST_F(SimulatorCollectionTest, ComponentThatCannotBeCreated) {
  // The failure can be switched on and off while the fleet is in use, and each Create follows the
  // current setting.
  fleet->SetCreationFails(true);
  EXPECT_THROW(factory.Create(), SdkError);
  fleet->SetCreationFails(false);
  EXPECT_NE(factory.Create(), nullptr);
}

TEST_F(SimulatorCollectionTest, AnswersTakeTheConfiguredTime) {
  Faults slow;
  slow.atraso_ms = 60;
  clock->SetFaults(slow);
  auto rep = Connect();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rep->SolicitarInformacoesRep(), 0);
  EXPECT_EQ(rep->SolicitarRegistroNsr(1), 0);
  const auto spent = std::chrono::steady_clock::now() - start;
  // Two requests each delayed by 60 ms must together take at least 120 ms.
  EXPECT_GE(spent, std::chrono::milliseconds(120));
}

}  // namespace
}  // namespace quelvar::sdk::simulator
