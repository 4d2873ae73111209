#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clock/TfQuelVar.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {
namespace {

using ::testing::_;
using ::testing::Return;
using namespace std::chrono_literals;

// How the clock answers the request of one NSR: the request's code, then the
// collection status of each status query (the last one repeats), then the line.
struct Resposta {
  std::int32_t pedido = 0;
  std::vector<std::int32_t> status;
  std::u16string linha;
};

std::u16string Linha(int nsr) {
  std::u16string texto = std::u16string(u"00000000") + char16_t(u'0' + nsr);
  return texto + u"3202403150801012345678900";
}

// A host whose store refuses the lines it is told to refuse, and which can
// fail its status update.
class Host : public testing::RecordingClockHost {
 public:
  bool GravaRegistro(std::u16string_view linha) override {
    RecordingClockHost::GravaRegistro(linha);
    return recusadas.count(std::u16string(linha)) == 0;
  }
  void AtualizaStatus(std::u16string_view status) override {
    if (falha_status) throw std::runtime_error("banco fora do ar");
    RecordingClockHost::AtualizaStatus(status);
  }
  bool AdiaNsr(std::int32_t nsr, std::u16string_view linha) override {
    if (!livro) return RecordingClockHost::AdiaNsr(nsr, linha);
    adiados.emplace_back(nsr, linha);
    return *livro;
  }
  std::map<std::u16string, bool> recusadas;
  bool falha_status = false;
  // Without a value, the default of a host without a ledger; with one,
  // whether noting an NSR succeeds.
  std::optional<bool> livro;
  std::vector<std::pair<std::int32_t, std::u16string>> adiados;
};

class ColetaNSRTest : public ::testing::Test {
 protected:
  testing::FakeApplication app;
  Host host;
  testing::MockSdkFactory factory;
  TfQuelVar janela{host, factory, app};
  std::map<std::int32_t, Resposta> respostas;  // NSRs not listed answer status 4
  std::vector<std::int32_t> pedidos;

  bool Coleta(std::int32_t nsr, std::int32_t recusa_cpf = 0) {
    auto& rep = factory.Prepare();
    ON_CALL(rep, DefinirParametrosComunicacao(_, _, _, _)).WillByDefault(Return(recusa_cpf));
    auto atual = std::make_shared<std::pair<std::int32_t, size_t>>(0, 0);
    ON_CALL(rep, SolicitarRegistroNsr(_)).WillByDefault([this, atual](std::int32_t n) {
      pedidos.push_back(n);
      *atual = {n, 0};
      return respostas.count(n) ? respostas[n].pedido : 0;
    });
    ON_CALL(rep, LerStatusColeta()).WillByDefault([this, atual]() {
      if (!respostas.count(atual->first)) return 4;
      const auto& status = respostas[atual->first].status;
      return status[std::min(atual->second++, status.size() - 1)];
    });
    ON_CALL(rep, LerRegistroLinha()).WillByDefault([this, atual]() {
      return respostas.count(atual->first) ? respostas[atual->first].linha : u"";
    });
    return janela.ColetaNSR(u"10.0.0.5", 3000, u"12345678909", u"**CHAVEMESTRES**", nsr, 5000);
  }

  void Registros(std::initializer_list<int> nsrs, std::int32_t status_final = 2) {
    for (int n : nsrs) respostas[n] = {0, {status_final}, Linha(n)};
  }
};

TEST_F(ColetaNSRTest, StartsAtOneForZeroOrNegativeAndClearsMemo1) {
  for (std::int32_t nsr : {0, -7}) {
    pedidos.clear();
    janela.Memo1.Add(u"resto");
    EXPECT_TRUE(Coleta(nsr));
    EXPECT_EQ(pedidos, std::vector<std::int32_t>{1}) << nsr;
    EXPECT_TRUE(janela.Memo1.Empty());
  }
}

TEST_F(ColetaNSRTest, ClockWithoutNewRecordsStoresNothing) {
  EXPECT_TRUE(Coleta(124));
  EXPECT_EQ(janela.Resultado, u"");
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(pedidos, std::vector<std::int32_t>{124});
  EXPECT_EQ(host.statuses, std::vector<std::u16string>{u"Coleta"});
}

TEST_F(ColetaNSRTest, RecordsArriveInOrderUntilTheLastOrTheEnd) {
  // Ending on status 3: three requests; ending on status 4: a fourth one.
  for (std::int32_t fim : {3, 4}) {
    respostas.clear();
    pedidos.clear();
    host = Host();
    const int steps = app.message_steps;
    Registros({1, 2, 3});
    if (fim == 3) respostas[3].status = {3};
    EXPECT_TRUE(Coleta(1)) << fim;
    EXPECT_EQ(host.lines, (std::vector<std::u16string>{Linha(1), Linha(2), Linha(3)}));
    const size_t pedidos_esperados = fim == 3 ? 3 : 4;
    EXPECT_EQ(pedidos.size(), pedidos_esperados);
    EXPECT_EQ(host.statuses.size(), pedidos_esperados);  // "Coleta" per accepted request
    EXPECT_EQ(app.message_steps - steps, static_cast<int>(pedidos_esperados));
    EXPECT_EQ(host.status_line.back(), u"Coletando: 000000003...");
  }
  EXPECT_EQ(app.clock.Slept(), 0ms);  // lines ready at once cost no sleep
}

TEST_F(ColetaNSRTest, ProgressTextsPadTheNsrToNineDigits) {
  const std::int32_t nsr = 45;
  respostas[nsr] = {0, {3}, u"0000000453resto da linha"};
  EXPECT_TRUE(Coleta(nsr));
  EXPECT_EQ(janela.lbStatus.Get(), u"Coletando NSR: 000000045");
  EXPECT_EQ(host.status_line, std::vector<std::u16string>{u"Coletando: 000000045..."});

  EXPECT_TRUE(Coleta(1234567890));
  EXPECT_EQ(janela.lbStatus.Get(), u"Coletando NSR: 1234567890");
}

TEST_F(ColetaNSRTest, PollsSleepInTwoHalvesWithARepaintBetween) {
  respostas[1] = {0, {0, 1, 1, 3}, Linha(1)};
  const int repaints = janela.RepaintCount();
  EXPECT_TRUE(Coleta(1));
  EXPECT_EQ(app.clock.Slept(), 600ms);  // three polls
  // frame start, three polls, end of the record
  EXPECT_EQ(janela.RepaintCount() - repaints, 5);
  EXPECT_EQ(host.lines.size(), 1u);
}

TEST_F(ColetaNSRTest, EmptyLineOrHighStatusSkipsOneNsrAndSaysSo) {
  Registros({1, 4});
  respostas[2] = {0, {2}, u""};
  respostas[3] = {0, {7}, u""};
  EXPECT_TRUE(Coleta(1));
  EXPECT_EQ(host.lines, (std::vector<std::u16string>{Linha(1), Linha(4)}));
  EXPECT_EQ(host.log,
            (std::vector<std::u16string>{u"NSR ignorado: 000000002 (linha vazia)",
                                         u"NSR ignorado: 000000003 (status de coleta 7)"}));
}

// Each way the retrieval stops short: it returns false with the word the run
// logs, keeps what came before, and asks for nothing after the record that
// was not stored, so the next run starts at that very record.
TEST_F(ColetaNSRTest, StopsAtTheFirstRecordThatIsNotStored) {
  struct Case {
    const char* nome;
    Resposta segundo;
    bool recusa_linha;
    std::u16string palavra;
  };
  const Case cases[] = {
      {"not delivered in time", {0, {1}, Linha(2)}, false, u"Timeout"},
      {"store refused", {0, {2}, Linha(2)}, true, u"Erro"},
      {"request refused, code 1", {1, {2}, Linha(2)}, false, u"Erro"},
      {"request refused, code 3", {3, {2}, Linha(2)}, false, u"Repouso"},
      {"request refused, other code", {9, {2}, Linha(2)}, false, u"Erro"},
  };
  for (const auto& c : cases) {
    respostas.clear();
    pedidos.clear();
    host = Host();
    Registros({1, 3});
    respostas[2] = c.segundo;
    if (c.recusa_linha) host.recusadas[Linha(2)] = true;
    EXPECT_FALSE(Coleta(1)) << c.nome;
    EXPECT_EQ(janela.Resultado, c.palavra) << c.nome;
    EXPECT_EQ(pedidos, (std::vector<std::int32_t>{1, 2})) << c.nome;
    EXPECT_EQ(host.lines.front(), Linha(1)) << c.nome;
  }
}

// With a ledger to note them in, an NSR whose line was not stored and one the
// clock could not deliver are both noted, and the records after them still
// come in the same run; a record late beyond the poll bound is not a skip.
TEST_F(ColetaNSRTest, NotedNsrsArePassedOverAndTheRetrievalGoesOn) {
  host.livro = true;
  Registros({1, 2, 4, 6});
  respostas[3] = {0, {5}, u""};
  respostas[5] = {0, {5}, u""};
  respostas[6].status = {3};
  host.recusadas[Linha(2)] = true;
  EXPECT_TRUE(Coleta(1));
  EXPECT_EQ(pedidos, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(host.adiados, (std::vector<std::pair<std::int32_t, std::u16string>>{
                              {2, Linha(2)}, {3, u""}, {5, u""}}));

  respostas.clear();
  pedidos.clear();
  host.adiados.clear();
  Registros({1, 3});
  respostas[2] = {0, {1}, Linha(2)};
  EXPECT_FALSE(Coleta(1));
  EXPECT_EQ(janela.Resultado, u"Timeout");
  EXPECT_EQ(pedidos, (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(host.adiados.empty());
}

// A clock that answers with another record's line: stored, that line would
// count as a later record and move the next run's start past the ones
// between; it is noted with its line and the run goes on.
TEST_F(ColetaNSRTest, ALineOfAnotherNsrIsNotedNotStored) {
  host.livro = true;
  Registros({1, 2, 3});
  respostas[2].linha = Linha(9);
  EXPECT_TRUE(Coleta(1));
  EXPECT_EQ(host.lines, (std::vector<std::u16string>{Linha(1), Linha(3)}));
  EXPECT_EQ(host.adiados, (std::vector<std::pair<std::int32_t, std::u16string>>{{2, Linha(9)}}));
}

// An NSR that cannot be noted is not passed over: the next run must start at
// it, not after a later record.
TEST_F(ColetaNSRTest, StopsAtAnNsrThatCouldNotBeNoted) {
  host.livro = false;
  Registros({1, 3});
  respostas[2] = {0, {5}, u""};
  EXPECT_FALSE(Coleta(1));
  EXPECT_EQ(janela.Resultado, u"Erro");
  EXPECT_EQ(pedidos, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ColetaNSRTest, BuscaNsrAsksForOneRecordOnly) {
  Registros({7, 8});
  respostas[9] = {0, {5}, u""};
  respostas[10] = {0, {1}, Linha(10)};
  struct Case {
    std::int32_t nsr;
    bool respondeu;
    std::u16string linha;
    std::int32_t status;
  };
  for (const Case& c : {Case{7, true, Linha(7), 2}, Case{9, true, u"", 5},
                        Case{11, true, u"", kColetaSemRegistro}, Case{10, false, u"", 1}}) {
    pedidos.clear();
    auto& rep = factory.Prepare();
    ON_CALL(rep, SolicitarRegistroNsr(_)).WillByDefault([this](std::int32_t n) {
      pedidos.push_back(n);
      return 0;
    });
    ON_CALL(rep, LerStatusColeta()).WillByDefault([this]() {
      return respostas.count(pedidos.back()) ? respostas[pedidos.back()].status.front() : 4;
    });
    ON_CALL(rep, LerRegistroLinha()).WillByDefault([this]() {
      return respostas[pedidos.back()].linha;
    });
    std::u16string linha = u"antes";
    std::int32_t status = -1;
    EXPECT_EQ(janela.BuscaNSR(u"10.0.0.5", 3000, u"12345678909", u"**CHAVEMESTRES**", c.nsr, linha,
                              status),
              c.respondeu)
        << c.nsr;
    EXPECT_EQ(linha, c.linha) << c.nsr;
    EXPECT_EQ(status, c.status) << c.nsr;
    EXPECT_EQ(pedidos, std::vector<std::int32_t>{c.nsr});
  }
  EXPECT_TRUE(host.lines.empty());  // nothing is stored by the fetch itself
}

TEST_F(ColetaNSRTest, TimeoutWaitsAThousandPolls) {
  respostas[1] = {0, {0}, Linha(1)};
  EXPECT_FALSE(Coleta(1));
  EXPECT_EQ(app.clock.Slept(), 200s);
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(ColetaNSRTest, ClockThatSkipsEveryNsrIsNotAskedForEver) {
  for (int n = 1; n <= 100000; ++n) respostas[n] = {0, {5}, u""};
  Registros({1});
  EXPECT_FALSE(Coleta(1));
  EXPECT_EQ(janela.Resultado, u"Erro");
  EXPECT_EQ(pedidos.size(), 101u);  // the stored record, then 100 skipped NSRs
  EXPECT_EQ(host.log.size(), 101u);
  EXPECT_EQ(host.log.back(), u"Coleta interrompida: 100 NSRs seguidos sem registro");
}

TEST_F(ColetaNSRTest, AShorterRunOfSkipsIsCrossed) {
  for (int n = 2; n <= 100; ++n) respostas[n] = {0, {5}, u""};
  Registros({1, 101});
  respostas[101].status = {3};
  EXPECT_TRUE(Coleta(1));
  EXPECT_EQ(host.lines, (std::vector<std::u16string>{Linha(1), Linha(101)}));
}

TEST_F(ColetaNSRTest, RefusedCpfAndFailuresInsideEndWithoutAnException) {
  EXPECT_FALSE(Coleta(1, /*recusa_cpf=*/1));
  EXPECT_EQ(janela.Resultado, u"Informe um CPF válido!");
  EXPECT_TRUE(pedidos.empty());

  host.falha_status = true;
  Registros({1});
  EXPECT_FALSE(Coleta(1));
  EXPECT_EQ(janela.Resultado, u"Exceção");
  EXPECT_TRUE(host.lines.empty());
}

}  // namespace
}  // namespace quelvar::clock
