#include "collect/ColetaRelogio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AmbienteColeta.h"
#include "collect/LivroColeta.h"
#include "collect/RegistrosAoVivo.h"
#include "support/TurnoTeste.h"

namespace quelvar::collect {
namespace {

// The last line of a turn's collection, before the line that counts what it
// stored.
std::u16string FimDaColeta(const std::vector<std::u16string>& log) {
  if (log.empty()) return u"";
  const std::u16string& ultima = log.back();
  const bool contagem = ultima == u"Nenhum registro novo" ||
                        ultima.find(u" registro(s) gravado(s), NSR ") != std::u16string::npos;
  return contagem && log.size() > 1 ? log[log.size() - 2] : ultima;
}

using Linhas = std::vector<std::u16string>;
using sdk::simulator::SimulatedClock;

const std::u16string kRep = u"00014003750012345";
const std::u16string kTabela = u"halvoret_afd.dbo.tbafd_00014003750012345";

std::u16string Nsr9(int nsr) {
  std::u16string texto = ToU16(nsr);
  return std::u16string(9 - texto.size(), u'0') + texto;
}
std::u16string Linha(int nsr) {
  return Nsr9(nsr) + u"32024-03-15T08:01:00-030012345678909 DD67";
}
void Preenche(SimulatedClock& relogio, int de, int ate) {
  for (int n = de; n <= ate; ++n) relogio.AddRecord(Linha(n));
}
Linhas Faixa(int de, int ate) {
  Linhas linhas;
  for (int n = de; n <= ate; ++n) linhas.push_back(Linha(n));
  return linhas;
}
bool Contem(const Linhas& log, std::u16string_view linha) {
  return std::find(log.begin(), log.end(), linha) != log.end();
}

class ColetaRelogioTest : public ::testing::Test {
 protected:
  testing::AmbienteColeta ambiente;
};

TEST_F(ColetaRelogioTest, FirstCollectionCreatesTheTableAndASecondFetchesNothingNew) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 5);
  ambiente.Passo();
  EXPECT_EQ(ambiente.log, (Linhas{u"Criando tabela " + kTabela, u"Verificando novos registros...",
                                  u"Coleta realizada!", u"5 registro(s) gravado(s), NSR 1 a 5"}));
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 5));
  EXPECT_EQ(ambiente.Importados(), Faixa(1, 5));
  EXPECT_TRUE(ambiente.Turno().Comunicando);
  EXPECT_EQ(ambiente.Coluna(u"select ultimostatus from tbrep", u"ultimostatus"), Linhas{u""});

  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.log, (Linhas{u"Último nsr coletado: 5", u"Verificando novos registros...",
                                  u"Coleta realizada!", u"Nenhum registro novo"}));
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 5));
  EXPECT_EQ(ambiente.Importados(), Faixa(1, 5));
  EXPECT_EQ(ambiente.janelas_criadas, 2);
  EXPECT_EQ(ambiente.janelas_liberadas, 2);
}

TEST_F(ColetaRelogioTest, NextNsrFollowsTheHighestStored) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 125);
  ambiente.Passo();  // creates the table
  ambiente.Sql(u"delete from " + kTabela);
  ambiente.log.clear();
  ambiente.Passo();  // an empty table starts at 1
  EXPECT_EQ(ambiente.log.front(), u"Último nsr coletado: 0");
  EXPECT_EQ(ambiente.Gravados(kRep).size(), 125u);

  ambiente.Sql(u"delete from " + kTabela + u" where nsr > '000000123'");
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.log.front(), u"Último nsr coletado: 123");
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 125));
  EXPECT_EQ(ambiente.Importados().size(), 125u + 125u + 2u);
}

TEST_F(ColetaRelogioTest, FirmwareGenerationIsTheFirstDigitAboveFour) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"5.02", true}, {u"4.11", false}, {u"10.1", false},
      {u"V6", true},   {u"", false},     {u"versão", false},
  };
  for (const auto& [firmware, rep671] : cases) {
    ambiente.Relogio(kRep, kRep, firmware);
    ambiente.Turno().vlrep671 = !rep671;
    ambiente.Passo();
    EXPECT_EQ(ambiente.Turno().vlrep671, rep671) << Utf16ToUtf8(firmware);
  }
}

TEST_F(ColetaRelogioTest, WindowIsShownCentredOverTheMainWindow) {
  ambiente.principal.MoveTo(-101, 50);  // 641 x 480
  auto relogio = ambiente.Relogio(kRep, kRep);
  const int passos = ambiente.app.message_steps;
  clock::TfQuelVar* vista = nullptr;
  int left = 0, top = 0;
  bool visivel = false;
  // The window is read while the run still holds it: at its first record.
  relogio->AddRecord(Linha(1));
  ambiente.ao_importar = [&](clock::TfQuelVar* janela) {
    vista = janela;
    left = janela->Left();
    top = janela->Top();
    visivel = janela->Visible();
  };
  ambiente.Passo();
  ASSERT_NE(vista, nullptr);
  EXPECT_EQ(left, -101 + 320 - 117);
  EXPECT_EQ(top, 50 + 240 - 16);
  EXPECT_TRUE(visivel);
  // Once after showing it, then once per request: the record and the end.
  EXPECT_EQ(ambiente.app.message_steps - passos, 3);
}

TEST_F(ColetaRelogioTest, ClockThatFailsOrIsAnotherIsLeftAndTheNextOneRuns) {
  struct Case {
    std::u16string idrep;
    std::u16string serie;
    bool responde;
    std::u16string linha;
  };
  const Case cases[] = {
      {kRep, u"", false, u"Falha ao obter número do coletor: Timeout"},
      {kRep, u"00014003750099999", true,
       u"Número do rep identificado é diferente do cadastrado: " + kRep + u"/00014003750099999"},
      {kRep + u" ", kRep, true,
       u"Número do rep identificado é diferente do cadastrado: " + kRep + u" /" + kRep},
  };
  for (const auto& c : cases) {
    ambiente.log.clear();
    ambiente.statuses.clear();
    auto relogio = ambiente.Relogio(c.idrep, c.serie, u"5.02", u"10.0.0.9");
    Preenche(*relogio, 1, 3);
    if (!c.responde) ambiente.row.ip = u"10.0.0.99";  // nobody there
    ambiente.Passo();
    EXPECT_EQ(ambiente.log, Linhas{c.linha}) << Utf16ToUtf8(c.linha);
    EXPECT_FALSE(ambiente.Turno().Comunicando);
    EXPECT_TRUE(ambiente.statuses.empty());
    EXPECT_EQ(ambiente.janelas_liberadas, ambiente.janelas_criadas);

    // The next clock of the pass is collected as usual.
    auto proximo =
        ambiente.Relogio(u"00014003750012346", u"00014003750012346", u"4.11", u"10.0.0.2");
    if (proximo->LastNsr() == 0) Preenche(*proximo, 1, 2);
    ambiente.Passo();
    ASSERT_GE(ambiente.log.size(), 2u);
    EXPECT_EQ(ambiente.log[ambiente.log.size() - 2], u"Coleta realizada!");
  }
  EXPECT_EQ(ambiente.Gravados(u"00014003750012346"), Faixa(1, 2));
  EXPECT_TRUE(ambiente
                  .Coluna(u"select name from halvoret_afd.sqlite_master where name like "
                          u"'tbafd_%' and name <> 'tbafd_00014003750012346'",
                          u"name")
                  .empty());
}

// The reason is the database's own, not a table creation that never was.
TEST_F(ColetaRelogioTest, AfdDatabaseThatCannotBeOpenedIsLoggedWithItsReason) {
  ambiente.banco_ = u"banco_inexistente";
  ambiente.Relogio(kRep, kRep);
  ambiente.Passo();
  ASSERT_EQ(ambiente.log.size(), 1u);
  EXPECT_EQ(ambiente.log[0].rfind(u"EXCEÇÃO: ", 0), 0u);
  EXPECT_NE(ambiente.log[0].find(u"banco_inexistente"), std::u16string::npos)
      << Utf16ToUtf8(ambiente.log[0]);
  EXPECT_TRUE(ambiente.Turno().Comunicando);  // the employee run still follows
  EXPECT_EQ(ambiente.janelas_liberadas, 1);
}

// A row that is no number, put there by someone else, makes the highest NSR
// unreadable: each pass says so once, naming table and value, and neither
// creates the table again nor stores anything until the row is put right.
TEST_F(ColetaRelogioTest, ForeignNonNumericNsrIsReportedOncePerPassAndNothingIsCreated) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 2);
  ambiente.Passo();
  ambiente.Sql(u"insert into " + kTabela +
               u" (nsr, tiporeg, conteudo, importado) values ('ABC', '3', 'x', 'N')");
  Preenche(*relogio, 3, 4);
  for (int passo = 0; passo < 2; ++passo) {
    ambiente.log.clear();
    ambiente.Passo();
    EXPECT_EQ(ambiente.log,
              Linhas{u"Último nsr da tabela " + kTabela +
                     u" não pôde ser lido, coleta não realizada: 'ABC' não é um valor inteiro "
                     u"válido"});
    EXPECT_EQ(ambiente.Turno().Resultado().falha, ambiente.log.front());
  }
  EXPECT_EQ(ambiente.Coluna(u"select count(*) as n from " + kTabela, u"n"), Linhas{u"3"});

  ambiente.Sql(u"delete from " + kTabela + u" where nsr = 'ABC'");
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.log.front(), u"Último nsr coletado: 2");
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 4));
}

// Both names start with a digit, which statements can only hold bracketed;
// the log still shows them plain.
TEST_F(ColetaRelogioTest, DatabaseAndClockIdStartingWithDigitsCollect) {
  std::ofstream{Utf16ToUtf8(ambiente.Arquivo(u"2024afd.db"))};
  ambiente.banco_ = u"2024afd";
  auto relogio = ambiente.Relogio(u"123", u"123");
  Preenche(*relogio, 1, 3);
  ambiente.Passo();
  EXPECT_EQ(ambiente.log.front(), u"Criando tabela 2024afd.dbo.tbafd_123");
  EXPECT_EQ(ambiente.Gravados(u"123"), Faixa(1, 3));
  Preenche(*relogio, 4, 4);
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.log.front(), u"Último nsr coletado: 3");
  EXPECT_EQ(ambiente.Gravados(u"123"), Faixa(1, 4));
}

// A record that is not delivered in time is no skip: the retrieval ends at
// it, the status stays "Coleta", and the next pass starts at that very record.
TEST_F(ColetaRelogioTest, RecordNotDeliveredInTimeEndsTheRetrievalAtIt) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 10);
  auto faults = relogio->GetFaults();
  faults.status_por_nsr[3] = 1;
  relogio->SetFaults(faults);
  ambiente.Passo();
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 2));
  EXPECT_EQ(ambiente.log.back(), u"Falha ao coletar: Timeout");
  EXPECT_EQ(ambiente.Coluna(u"select ultimostatus from tbrep", u"ultimostatus"), Linhas{u"Coleta"});
  EXPECT_TRUE(ambiente.Coluna(u"select nsr from tbcoletapendente", u"nsr").empty());

  relogio->SetFaults({});
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.log.front(), u"Último nsr coletado: 2");
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 10));
}

// Whatever keeps one NSR from being stored, the retrieval notes it in the
// ledger and goes on; the next pass asks for it first and, once the clock
// delivers it, stores it. Every record ends up stored and imported once.
TEST_F(ColetaRelogioTest, NsrThatCouldNotBeStoredIsFetchedAgainInALaterPass) {
  struct Case {
    const char* nome;
    std::function<void(testing::AmbienteColeta&, SimulatedClock&)> falha;
    std::function<void(testing::AmbienteColeta&, SimulatedClock&)> conserta;
    Linhas no_livro;     // ledger after the failing pass
    int ultimo_gravado;  // the retrieval went on up to here
    Linhas fim_do_log;   // the failing pass's last line
  };
  const std::u16string gatilho = u"halvoret_afd.dbo.falha_" + kRep;
  auto status_fixo = [](int de, int ate, int status) {
    return [=](testing::AmbienteColeta&, SimulatedClock& r) {
      auto faults = r.GetFaults();
      for (int n = de; n <= ate; ++n) faults.status_por_nsr[n] = status;
      r.SetFaults(faults);
    };
  };
  auto sem_falhas = [](testing::AmbienteColeta&, SimulatedClock& r) { r.SetFaults({}); };
  auto faixa_nsr = [](int de, int ate) {
    Linhas nsrs;
    for (int n = de; n <= ate; ++n) nsrs.push_back(ToU16(n));
    return nsrs;
  };
  const Case cases[] = {
      {"insert refused",
       [&](testing::AmbienteColeta& a, SimulatedClock&) {
         a.Sql(u"create trigger " + gatilho + u" before insert on tbafd_" + kRep +
               u" when new.nsr = '000000003' begin select raise(abort, 'disco cheio'); end");
       },
       [&](testing::AmbienteColeta& a, SimulatedClock&) { a.Sql(u"drop trigger " + gatilho); },
       {u"3"},
       110,
       {u"Coleta realizada!"}},
      {"status 5", status_fixo(3, 4, 5), sem_falhas, {u"3", u"4"}, 110, {u"Coleta realizada!"}},
      // A hundred in a row end this pass's retrieval; the next goes on after them.
      {"a hundred NSRs in a row without a record",
       status_fixo(3, 102, 5),
       sem_falhas,
       faixa_nsr(3, 102),
       2,
       {u"Falha ao coletar: Erro"}},
  };
  for (const auto& c : cases) {
    testing::AmbienteColeta a;
    auto relogio = a.Relogio(kRep, kRep);
    Preenche(*relogio, 1, 2);
    a.Passo();  // creates the table, stores 1 and 2
    Preenche(*relogio, 3, 110);
    c.falha(a, *relogio);
    a.log.clear();
    a.Passo();
    Linhas esperados;
    for (int n = 1; n <= c.ultimo_gravado; ++n) {
      if (!Contem(c.no_livro, ToU16(n))) esperados.push_back(Linha(n));
    }
    EXPECT_EQ(a.Gravados(kRep), esperados) << c.nome;
    EXPECT_EQ(a.Coluna(u"select nsr from tbcoletapendente order by nsr", u"nsr"), c.no_livro)
        << c.nome;
    EXPECT_EQ(Linhas{FimDaColeta(a.log)}, c.fim_do_log) << c.nome;

    c.conserta(a, *relogio);
    a.log.clear();
    a.Passo();
    EXPECT_TRUE(Contem(a.log, u"NSR pendente coletado: " + Nsr9(3))) << c.nome;
    // What the failed pass left behind is fetched now, counted with the rest.
    EXPECT_EQ(a.log[a.log.size() - 2], u"Coleta realizada!") << c.nome;
    EXPECT_EQ(a.Gravados(kRep), Faixa(1, 110)) << c.nome;
    EXPECT_EQ(a.Importados().size(), 110u) << c.nome;
    EXPECT_TRUE(a.Coluna(u"select nsr from tbcoletapendente", u"nsr").empty()) << c.nome;
  }
}

// A line the check refuses is noted whole, never imported, and later
// records are collected in the same pass. A clock that keeps giving it is
// asked five more passes, then the NSR stays in the ledger, marked lost.
TEST_F(ColetaRelogioTest, RecordOfTheWrongShapeIsPassedOverAndGivenUpAfterFiveTries) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 2);
  const std::u16string longa = Nsr9(3) + u"3" + std::u16string(600, u'x');
  relogio->AddRecord(longa);
  Preenche(*relogio, 4, 5);
  ambiente.Passo();
  EXPECT_TRUE(Contem(ambiente.log, u"Registro AFD com formato inválido, não gravado: " +
                                       longa.substr(0, 100) + u"... (610 caracteres)"));
  EXPECT_EQ(FimDaColeta(ambiente.log), u"Coleta realizada!");
  EXPECT_EQ(ambiente.Gravados(kRep), (Linhas{Linha(1), Linha(2), Linha(4), Linha(5)}));
  EXPECT_EQ(ambiente.Importados().size(), 4u);
  EXPECT_EQ(ambiente.Coluna(u"select linha from tbcoletapendente", u"linha"), Linhas{longa});
  EXPECT_EQ(ambiente.Coluna(u"select motivo from tbcoletapendente", u"motivo"),
            Linhas{u"recusado"});

  for (int passo = 1; passo <= kTentativasPendencia; ++passo) {
    EXPECT_EQ(ContaPendencias(ambiente.Conexao(), u"halvoret_afd", kRep).aguardando, 1);
    ambiente.log.clear();
    ambiente.Passo();
    EXPECT_EQ(FimDaColeta(ambiente.log), u"Coleta realizada!");
  }
  EXPECT_TRUE(Contem(ambiente.log, u"NSR perdido: 000000003 (5 tentativas)"));
  const ContagemPendencias contagem = ContaPendencias(ambiente.Conexao(), u"halvoret_afd", kRep);
  EXPECT_EQ(contagem.aguardando, 0);
  EXPECT_EQ(contagem.perdidos, 1);
  EXPECT_EQ(ambiente.Importados().size(), 4u);

  // Lost is not asked for again, and the start stays past it.
  Preenche(*relogio, 6, 6);
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_FALSE(Contem(ambiente.log, u"Registro AFD com formato inválido, não gravado: " +
                                        longa.substr(0, 100) + u"... (610 caracteres)"));
  EXPECT_EQ(ambiente.Gravados(kRep).back(), Linha(6));
}

// The retrieval notes an NSR right after it decided against its line; the
// turn notes it with what became of it, as the step that decided it said (the
// store, or the retrieval's own refusal of another NSR's line), and logs that
// step's line once. The NSRs are then stored from the ledger, and counted with
// the pass's records, live as well.
TEST_F(ColetaRelogioTest, EachNsrPassedOverIsNotedWithWhatBecameOfItAndStoredLater) {
  struct AoVivo : RegistrosAoVivo {
    void RegistroGravado(const std::u16string&) override { ++gravados; }
    int gravados = 0;
  } ao_vivo;
  ambiente.ao_vivo = &ao_vivo;
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 1);
  ambiente.Passo();  // makes the AFD table and the ledger
  ambiente.Sql(
      u"create trigger desfaz before insert on importados when new.linha like "
      u"'000000004%' begin select raise(rollback, 'importacao recusada'); end");

  struct Case {
    std::int32_t nsr;
    std::u16string entregue;  // handed to the store; none: refused before it
    std::u16string adiada;    // the line the retrieval notes
    std::u16string motivo;
    std::u16string aviso;  // the log line that says why; none: logged by the retrieval
  };
  const std::u16string malformada = u"00000000A3resto";
  const Case cases[] = {
      {2, {}, {}, u"ignorado", {}},
      {3, malformada, malformada, u"recusado",
       u"Registro AFD com formato inválido, não gravado: 00000000A3resto (15 caracteres)"},
      {4, Linha(4), Linha(4), u"naogravado",
       u"Transação desfeita pelo spimportaafd, registro não gravado: NSR 000000004"},
      {5, {}, Linha(9), u"recusado", {}},
  };
  TurnoRelogio& turno = ambiente.NovoTurno();
  for (const Case& c : cases) {
    if (!c.entregue.empty()) {
      EXPECT_FALSE(turno.GravaRegistro(c.entregue)) << c.nsr;
    }
    EXPECT_TRUE(turno.AdiaNsr(c.nsr, c.adiada)) << c.nsr;
  }
  const auto& log = static_cast<quelvar::testing::TurnoTeste&>(turno).log;
  for (const Case& c : cases) {
    if (!c.aviso.empty()) {
      EXPECT_EQ(std::count(log.begin(), log.end(), c.aviso), 1) << c.nsr;
    }
    const std::u16string onde =
        u" from tbcoletapendente where nsr = " + ToU16(c.nsr) + u" and idrep = '" + kRep + u"'";
    EXPECT_EQ(ambiente.Coluna(u"select motivo" + onde, u"motivo"), Linhas{c.motivo}) << c.nsr;
    EXPECT_EQ(ambiente.Coluna(u"select linha" + onde, u"linha"), Linhas{c.adiada}) << c.nsr;
  }
  EXPECT_EQ(turno.Resultado().registros_gravados, 0);

  ambiente.Sql(u"drop trigger desfaz");
  Preenche(*relogio, 2, 6);
  ambiente.log.clear();
  ambiente.Passo();
  for (int nsr = 2; nsr <= 5; ++nsr) {
    EXPECT_TRUE(Contem(ambiente.log, u"NSR pendente coletado: " + Nsr9(nsr))) << nsr;
  }
  EXPECT_EQ(ambiente.log.back(), u"5 registro(s) gravado(s), NSR 2 a 6");
  EXPECT_EQ(ambiente.Turno().Resultado().registros_gravados, 5);
  EXPECT_EQ(ao_vivo.gravados, 1 + 5);  // the first pass's record too
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 6));
  EXPECT_TRUE(ambiente.Coluna(u"select nsr from tbcoletapendente", u"nsr").empty());
}

// An entry above the highest stored NSR that was given up as lost may name a
// record the clock had not written yet. Each pass asks the clock for the
// first such entry once, without counting a try: while the clock has no such
// record, the entry and every one above it leave the ledger, and the records
// it writes there later are collected.
TEST_F(ColetaRelogioTest, LostEntriesAboveTheStoredRecordsAreDroppedOnceTheClockLacksThem) {
  auto relogio = ambiente.Relogio(kRep, kRep);
  Preenche(*relogio, 1, 10);
  ambiente.Passo();
  LivroColeta livro(ambiente.Conexao(), u"halvoret_afd", kRep);
  for (const std::int32_t nsr : {11, 12}) {
    livro.Registra(nsr, DestinoRegistro::Ignorado);
    for (int t = 0; t < kTentativasPendencia; ++t)
      livro.ContaTentativa(nsr, DestinoRegistro::Ignorado);
  }
  ASSERT_EQ(livro.Contagem().perdidos, 2);

  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_TRUE(Contem(ambiente.log, u"NSRs pendentes a partir de " + Nsr9(11) +
                                       u" ainda não existem no relógio: descartados"));
  EXPECT_EQ(livro.Contagem().perdidos, 0);

  Preenche(*relogio, 11, 15);
  ambiente.Passo();
  EXPECT_EQ(ambiente.Gravados(kRep), Faixa(1, 15));
  EXPECT_EQ(ambiente.Importados(), Faixa(1, 15));

  // One the clock still cannot read stays lost and keeps the start past it;
  // the higher lost ones are not asked for in that pass.
  for (const std::int32_t nsr : {16, 17}) {
    livro.Registra(nsr, DestinoRegistro::Ignorado);
    for (int t = 0; t < kTentativasPendencia; ++t)
      livro.ContaTentativa(nsr, DestinoRegistro::Ignorado);
  }
  Preenche(*relogio, 16, 18);
  auto faults = relogio->GetFaults();
  faults.status_por_nsr[16] = 5;
  relogio->SetFaults(faults);
  ambiente.log.clear();
  ambiente.Passo();
  EXPECT_EQ(ambiente.Gravados(kRep).back(), Linha(18));
  EXPECT_EQ(ambiente.Gravados(kRep).size(), 16u);
  EXPECT_EQ(livro.Contagem().perdidos, 2);
  EXPECT_EQ(livro.ATentar(18).size(), 0u);
}

TEST_F(ColetaRelogioTest, UnsafeIdentifiersNeverReachAStatement) {
  const std::u16string idrep = u"REP1;drop_table";
  auto relogio = ambiente.Relogio(idrep, idrep);
  Preenche(*relogio, 1, 2);
  ambiente.Passo();
  EXPECT_EQ(
      ambiente.log,
      Linhas{u"Identificador do rep inválido para nome de tabela, coleta não realizada: " + idrep});
  EXPECT_FALSE(ambiente.Turno().Comunicando);
  EXPECT_EQ(ambiente.janelas_liberadas, 1);

  // An unsafe AFD database name ends the pass before any clock is touched.
  ambiente.Relogio(kRep, kRep);
  ambiente.banco_ = u"halvoret_afd.dbo.tbafd_x; drop table tbrep; --";
  ambiente.log.clear();
  EXPECT_THROW(ambiente.Passo(), PassoInterrompido);
  EXPECT_EQ(ambiente.janelas_criadas, 1);
  EXPECT_TRUE(ambiente.log.empty());
  EXPECT_EQ(ambiente.Coluna(u"select count(*) as n from tbrep", u"n"), Linhas{u"2"});
}

}  // namespace
}  // namespace quelvar::collect
