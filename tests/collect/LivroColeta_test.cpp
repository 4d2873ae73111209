/*
 * These tests cover the ledger a collection keeps of the NSRs it passed over, one ledger per clock
 * string given to the constructor, stored through the application connection under the AFD
 * database name. Each test calls Garante before it writes with Registra, then reads the ledger
 * back through MaiorNsr, Aguardando, ATentar and Contagem, or through the free ContaPendencias
 * without a ledger object. ContaTentativa counts retries until kTentativasPendencia marks an entry
 * lost. The fixture gives every test a fresh temporary folder holding empty application and AFD
 * database files, plus a SQLite connection to the application file.
 */
#include "collect/LivroColeta.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "support/TempDir.h"

namespace quelvar::collect {
namespace {

// An application database with an empty AFD database beside it.
class LivroColetaTest : public ::testing::Test {
 protected:
  // Both files are created empty before connecting, because the AFD database has to exist beside
  // the application's for the ledger's statements to reach it.
  void SetUp() override {
    std::ofstream{pasta.Path() / "aplicacao.db"};
    std::ofstream{pasta.Path() / "halvoret_afd.db"};
    conexao.Settings.Protocol = u"sqlite";
    conexao.Settings.Database = Utf8ToUtf16((pasta.Path() / "aplicacao.db").string());
    conexao.Connect();
  }

  // Keeps only the NSRs of waiting entries, in the order Aguardando returns them, which is
  // ascending by NSR in every case checked here.
  std::vector<std::int32_t> Nsrs(LivroColeta& livro) {
    std::vector<std::int32_t> nsrs;
    for (const auto& p : livro.Aguardando()) nsrs.push_back(p.nsr);
    return nsrs;
  }

  quelvar::testing::TempDir pasta;
  db::Connection conexao;
};

TEST_F(LivroColetaTest, KeepsEachPassedOverNsrOfItsClockWithTheRawLineWhole) {
  // Two clocks share one connection and one AFD database, so each check also shows that one ledger
  // never sees the other's entries.
  LivroColeta livro(conexao, u"halvoret_afd", u"00014003750012345");
  LivroColeta outro(conexao, u"halvoret_afd", u"00014003750012346");
  livro.Garante();
  livro.Garante();  // already there: nothing happens
  EXPECT_EQ(livro.MaiorNsr(), 0);

  // 9 + 10057 gives a line of 10066 characters, which checks that the raw line is stored whole and
  // not cut to a column width.
  const std::u16string longa = u"000000002" + std::u16string(10057, u'2');
  livro.Registra(7, DestinoRegistro::NaoGravado);
  livro.Registra(2, DestinoRegistro::Recusado, longa);
  livro.Registra(5, DestinoRegistro::Ignorado);
  // A repeated NSR keeps its first entry, so NSR 2 stays Recusado with the long line and does not
  // turn into Ignorado.
  livro.Registra(2, DestinoRegistro::Ignorado);  // the first entry stays
  outro.Registra(9, DestinoRegistro::Ignorado);

  // MaiorNsr is the highest NSR registered for its own clock: 7 of {7, 2, 5} here, and 9 for the
  // other clock.
  EXPECT_EQ(livro.MaiorNsr(), 7);
  EXPECT_EQ(outro.MaiorNsr(), 9);
  const auto aguardando = livro.Aguardando();
  ASSERT_EQ(aguardando.size(), 3u);
  EXPECT_EQ(aguardando[0].nsr, 2);
  EXPECT_EQ(aguardando[0].motivo, DestinoRegistro::Recusado);
  EXPECT_EQ(aguardando[0].linha, longa);
  EXPECT_EQ(aguardando[1].nsr, 5);
  EXPECT_EQ(aguardando[1].motivo, DestinoRegistro::Ignorado);
  EXPECT_EQ(aguardando[2].motivo, DestinoRegistro::NaoGravado);
  for (const auto& p : aguardando) EXPECT_EQ(p.tentativas, 0) << p.nsr;

  // Resolve deletes only this clock's entry for NSR 5, so the other ledger's NSR 9 stays.
  livro.Resolve(5);
  EXPECT_EQ(Nsrs(livro), (std::vector<std::int32_t>{2, 7}));
  EXPECT_EQ(Nsrs(outro), (std::vector<std::int32_t>{9}));
}

TEST_F(LivroColetaTest, AnEntryThatRunsOutOfTriesStaysMarkedLost) {
  LivroColeta livro(conexao, u"halvoret_afd", u"R1");
  livro.Garante();
  livro.Registra(3, DestinoRegistro::Ignorado);
  livro.Registra(4, DestinoRegistro::Ignorado);
  // Runs kTentativasPendencia - 1 tries, and each one returns false while the entry stays waiting.
  for (std::int32_t tentativa = 1; tentativa < kTentativasPendencia; ++tentativa) {
    EXPECT_FALSE(livro.ContaTentativa(3, DestinoRegistro::Ignorado)) << tentativa;
  }
  ASSERT_EQ(Nsrs(livro), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(livro.Aguardando()[0].tentativas, kTentativasPendencia - 1);
  EXPECT_FALSE(livro.ContaTentativa(8, DestinoRegistro::Ignorado));  // no entry: nothing changes

  // The try that marks it lost says so, and the entry keeps what it got last.
  EXPECT_TRUE(livro.ContaTentativa(3, DestinoRegistro::Recusado, u"000000003x"));
  EXPECT_EQ(Nsrs(livro), (std::vector<std::int32_t>{4}));
  // ATentar(0) still lists the lost entry, flagged perdido.
  const auto perdida = livro.ATentar(0).front();
  EXPECT_EQ(perdida.nsr, 3);
  EXPECT_TRUE(perdida.perdido);
  EXPECT_EQ(perdida.tentativas, kTentativasPendencia);
  EXPECT_EQ(perdida.motivo, DestinoRegistro::Recusado);
  EXPECT_EQ(perdida.linha, u"000000003x");
  const ContagemPendencias contagem = livro.Contagem();
  EXPECT_EQ(contagem.aguardando, 1);
  EXPECT_EQ(contagem.perdidos, 1);
  // A lost entry still counts for where the next collection starts.
  livro.Resolve(4);
  EXPECT_EQ(livro.MaiorNsr(), 3);
  // Reads the same counts straight from the database, by connection, database name and clock.
  const ContagemPendencias fonte = ContaPendencias(conexao, u"halvoret_afd", u"R1");
  EXPECT_EQ(fonte.aguardando, 0);
  EXPECT_EQ(fonte.perdidos, 1);
}

TEST_F(LivroColetaTest, ACountOfAClockNeverCollectedIsZero) {
  // No ledger was created in this test, and the count still comes back zero instead of failing.
  const ContagemPendencias contagem = ContaPendencias(conexao, u"halvoret_afd", u"R9");
  EXPECT_EQ(contagem.aguardando, 0);
  EXPECT_EQ(contagem.perdidos, 0);
}

// The workers of a pass each make sure of the ledger on a connection of their
// own, at the same moment on a clock's first pass: the one that loses the
// race to create it must go on, not fail its clock.
TEST_F(LivroColetaTest, WorkersMakingSureOfTheLedgerAtOnceAllSucceed) {
  // Ten rounds, each with fresh empty files, give the race to create the ledger more chances to
  // show up.
  constexpr int kTrabalhadores = 6;
  for (int rodada = 0; rodada < 10; ++rodada) {
    // Closes the fixture's connection so that only the workers' connections touch the new files.
    conexao.Disconnect();
    quelvar::testing::TempDir banco;
    std::ofstream{banco.Path() / "aplicacao.db"};
    std::ofstream{banco.Path() / "halvoret_afd.db"};
    std::vector<std::unique_ptr<db::Connection>> conexoes;
    for (int t = 0; t < kTrabalhadores; ++t) {
      conexoes.push_back(std::make_unique<db::Connection>());
      conexoes.back()->Settings.Protocol = u"sqlite";
      conexoes.back()->Settings.Database = Utf8ToUtf16((banco.Path() / "aplicacao.db").string());
      conexoes.back()->Connect();
    }
    std::atomic<int> prontos{0};
    std::atomic<int> falhas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kTrabalhadores; ++t) {
      threads.emplace_back([&, t] {
        LivroColeta livro(*conexoes[t], u"halvoret_afd", u"REP" + ToU16(t));
        // A spin barrier: every worker builds its ledger and then waits until all six are ready,
        // so their Garante calls start together.
        ++prontos;
        while (prontos < kTrabalhadores) std::this_thread::yield();
        try {
          livro.Garante();
          livro.Registra(1, DestinoRegistro::Ignorado);
        } catch (const std::exception&) {
          ++falhas;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    // Any exception from Garante or Registra in any worker fails the round.
    ASSERT_EQ(falhas, 0) << "round " << rodada;
  }
}

}  // namespace
}  // namespace quelvar::collect
