/*
 * Tests ExecutaEnvio over a StaffHost whose clock SDK is a mock factory. The statement texts are
 * compared literally, and the queue statement is run against a seeded table to prove its decision
 * table. The other tests seed employees with host.Colaborador and queue rows with host.Fila,
 * script clock components with Relogio, run the send, then check what the mock clock received, the
 * queue table, tbcolabrep, the log, message boxes and window counts. Relogio must be called before
 * Envia with enough components for the clock operations the run makes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"
#include "staff/EnviaColaboradores.h"
#include "staff/Instrucoes.h"
#include "staff/StaffFixture.h"
#include "support/MockRepSdk.h"
#include "support/TempDir.h"

namespace quelvar::staff {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Invoke;
using ::testing::IsEmpty;
using ::testing::Return;

// Ends every line, the last one too, with CRLF, so each expected text below ends with "\r\n".
std::u16string Junta(const Linhas& linhas) {
  std::u16string texto;
  for (const auto& linha : linhas) texto += linha + u"\r\n";
  return texto;
}

// Compared character for character, tabs and trailing spaces included, since the run joins these
// lines into the statements it runs.
TEST(InstrucoesTest, StatementTextsAreExactlyTheApplicationsOnes) {
  // The database and clock id are spliced into the table name; a row yields INSERIR or NADA when
  // estanorep is 'N', otherwise ALTERAR or EXCLUIR, depending on whether any of the three flags is
  // 'S', and NADA rows are dropped.
  EXPECT_EQ(Junta(TextoFilaEnvio(u"halvoret_afd", u"00014003750012345")),
            u"SELECT * FROM (\r\nselect\r\n"
            u"\tcase when (estanorep = 'N') then\r\n"
            u"\t\tcase when\r\n"
            u"\t\t\t(repcolaborador = 'S') or\r\n"
            u"\t\t\t(filtrorep = 'S') or\r\n"
            u"\t\t\t(gruporep = 'S') then 'INSERIR'\r\n"
            u"\t\telse\r\n"
            u"\t\t\t'NADA'\r\n"
            u"\t\tend\r\n"
            u"\telse\r\n"
            u"\t\tcase when\r\n"
            u"\t\t\t(repcolaborador = 'S') or\r\n"
            u"\t\t\t(filtrorep = 'S') or\r\n"
            u"\t\t\t(gruporep = 'S') then 'ALTERAR'\r\n"
            u"\t\telse\r\n"
            u"\t\t\t'EXCLUIR'\r\n"
            u"\t\tend\r\n"
            u"\tEND AS operacao,\r\n"
            u"\tpis,\r\n"
            u"\testanorep\r\n"
            u"from halvoret_afd.dbo.tbenviorep_00014003750012345\r\n"
            u"where enviar = 'S') envios\r\n"
            u"where operacao <> 'NADA'\r\n");
  // Takes at most one row, matched by company and PIS through the :pidempresa and :ppis
  // parameters.
  EXPECT_EQ(Junta(TextoDadosColaborador()),
            u"select top 1\r\n"
            u"   tbcolaborador.cpf,\r\n"
            u"   tbcolaborador.pis,\r\n"
            u"   tbcolaborador.nome,\r\n"
            u"   tbcolaboradorbiometria.codigobiometria,\r\n"
            u"   tbcolaboradorbiometria.usadigital as usabiometria,\r\n"
            u"   tbcolaboradorbiometria.idcracha,\r\n"
            u"   tbcolaboradorbiometria.senharep\r\n"
            u"\r\n"
            u"from tbcolaborador\r\n"
            u"left join tbcolaboradorbiometria on\r\n"
            u"  tbcolaboradorbiometria.idempresa = tbcolaborador.idempresa and\r\n"
            u"  tbcolaboradorbiometria.pis = tbcolaborador.pis\r\n"
            u"left join tbcontrole on\r\n"
            u"\ttbcontrole.idempresa = tbcolaborador.idempresa and\r\n"
            u"\ttbcontrole.idunidade = tbcolaborador.idunidade and\r\n"
            u"\ttbcontrole.idcolaborador = tbcolaborador.idcolaborador\r\n"
            u"where tbcolaborador.idempresa = :pidempresa and tbcolaborador.pis = :ppis\r\n");
  EXPECT_EQ(Junta(TextoHistoricoOperacao(u"halvoret_afd", u"00014003750012345")),
            u"INSERT INTO halvoret_afd.dbo.tbhstoperacao_00014003750012345 "
            u"(idempresa,pis,operacao,datahora,retorno,origem)VALUES\r\n"
            u"(:idempresa, :pis, :operacao, getdate(), :retorno, :origem)\r\n");
  EXPECT_EQ(Junta(TextoInsereColabRep()),
            u"insert into tbcolabrep (idempresa, idrep, pis, autorizado, datahora) values \r\n"
            u"(:idempresa, :idrep, :pis, :autorizado, getdate())\r\n");
  EXPECT_EQ(Junta(TextoExcluiColabRep()),
            u"delete from tbcolabrep\r\nwhere \r\n"
            u"   idempresa = :pidempresa and\r\n"
            u"   idrep = :pidrep and\r\n"
            u"   pis = :ppis\r\n");
  // Closes one queue row, keyed by the :ppis parameter.
  EXPECT_EQ(Junta(TextoConcluiEnvio(u"halvoret_afd", u"00014003750012345")),
            u"update halvoret_afd.dbo.tbenviorep_00014003750012345\r\n"
            u"set enviar = 'N', estanorep = :pestanorep where pis = :ppis\r\n");
}

class EnviaColaboradoresTest : public ::testing::Test {
 protected:
  // Declared before the host, so the folder and factory exist when host is built from them.
  quelvar::testing::TempDir pasta;
  quelvar::testing::MockSdkFactory factory;
  testing::StaffHost host{pasta.Path(), factory};
  // What the scripted clock received: "+key" added to the employee list,
  // "-key" to the deletion list.
  std::vector<std::u16string> recebidos;

  // Components for the next `quantos` clock operations; every list send
  // answers `codigo`.
  void Relogio(int quantos, int codigo = 0) {
    for (int i = 0; i < quantos; ++i) {
      // Each Prepare adds one mock component; a fresh one is needed for every clock operation of
      // the run.
      auto& rep = factory.Prepare();
      ON_CALL(rep, IncluirFuncionariosLista)
          .WillByDefault(
              Invoke([this](const std::u16string&, const std::u16string& cpf, auto&&...) {
                recebidos.push_back(u"+" + cpf);
                return 0;
              }));
      ON_CALL(rep, IncluirCpfFuncionarioListaExclusao)
          .WillByDefault(Invoke([this](const std::u16string& cpf) {
            recebidos.push_back(u"-" + cpf);
            return 0;
          }));
      // A non-zero codigo makes the clock refuse the whole list.
      ON_CALL(rep, EnviarListaIndividualFuncionarios).WillByDefault(Return(codigo));
      ON_CALL(rep, EnviarListaExclusaoFuncionarios).WillByDefault(Return(codigo));
    }
  }

  void Envia() { ExecutaEnvio(host); }

  std::vector<std::u16string> Fila(const std::u16string& coluna) {
    // Ordered by rowid, so values come back in the order the rows were queued.
    return testing::Coluna(
        host.afd, u"select " + coluna + u" as v from tbenviorep_00014003750012345 order by rowid");
  }
  std::vector<std::u16string> ColabRep() {
    return testing::Coluna(host.conexao,
                           u"select idempresa || '/' || idrep || '/' || pis || '/' || autorizado "
                           u"as v from tbcolabrep order by pis");
  }
};

// Runs the queue statement itself and checks which operation each seeded row gets.
TEST_F(EnviaColaboradoresTest, QueueDecisionTable) {
  struct Case {
    std::u16string pis;
    std::u16string estanorep;  // "-" for no value
    bool atribuido;
    std::u16string enviar;
    std::u16string operacao;  // "" when the row is not returned
  };
  // For example, 02 has estanorep 'N' and no flag, so it is NADA and dropped; 05, 07 and 08 have a
  // value other than 'N', or none, and fall into the ALTERAR or EXCLUIR branch; 09 and 10 are not
  // marked to send.
  const Case cases[] = {
      {u"01", u"N", true, u"S", u"INSERIR"}, {u"02", u"N", false, u"S", u""},
      {u"03", u"S", true, u"S", u"ALTERAR"}, {u"04", u"S", false, u"S", u"EXCLUIR"},
      {u"05", u"-", true, u"S", u"ALTERAR"}, {u"06", u"-", false, u"S", u"EXCLUIR"},
      {u"07", u"", true, u"S", u"ALTERAR"},  {u"08", u"X", false, u"S", u"EXCLUIR"},
      {u"09", u"N", true, u"N", u""},        {u"10", u"S", true, u"-", u""},
  };
  for (const auto& c : cases) host.Fila(c.pis, c.estanorep, c.atribuido, c.enviar);
  // Each flag counts on its own; a flag without value counts as not "S".
  testing::Executa(host.afd,
                   u"insert into tbenviorep_00014003750012345 values "
                   u"('11', 'N', 'N', null, 'S', null), ('12', 'S', 'N', 'N', null, 'S'),"
                   u"('13', 'S', 'S', null, null, null)");

  db::Query fila(host.conexao);
  for (const auto& linha : TextoFilaEnvio(u"halvoret_afd", u"00014003750012345")) {
    fila.SQL.Add(linha);
  }
  fila.Open();
  std::vector<std::u16string> obtido;
  for (; !fila.Eof(); fila.Next()) {
    obtido.push_back(fila.FieldByName(u"pis").AsString() + u" " +
                     fila.FieldByName(u"operacao").AsString());
  }
  std::vector<std::u16string> esperado;
  for (const auto& c : cases) {
    if (!c.operacao.empty()) esperado.push_back(c.pis + u" " + c.operacao);
  }
  // From the raw rows: 12 comes back as INSERIR, 13 as EXCLUIR, and 11 is not returned.
  esperado.push_back(u"12 INSERIR");
  esperado.push_back(u"13 EXCLUIR");
  // The statement has no order by; the expected list is already in PIS order, since "01" to "13"
  // sort as text.
  std::sort(obtido.begin(), obtido.end());
  EXPECT_EQ(obtido, esperado);
}

TEST_F(EnviaColaboradoresTest, DeliveredChangesAreRecorded) {
  host.Colaborador(u"11111111111", u"Ana Lima", u"111.111.111-11");
  host.Colaborador(u"22222222222", u"Bruno Dias", u"222.222.222-22");
  host.Colaborador(u"33333333333", u"Carla Reis", u"333.333.333-33");
  host.Fila(u"11111111111", u"N", true);   // INSERIR
  host.Fila(u"22222222222", u"S", true);   // ALTERAR, already authorised: the insert fails
  host.Fila(u"33333333333", u"S", false);  // EXCLUIR
  // The second employee is already authorised for this clock, and the third is authorised in
  // companies 1 and 2.
  testing::Executa(host.conexao,
                   u"insert into tbcolabrep values (1, '00014003750012345', '22222222222', 'S', "
                   u"'2026-01-01'), (1, '00014003750012345', '33333333333', 'S', '2026-01-01'),"
                   u"(2, '00014003750012345', '33333333333', 'S', '2026-01-01')");
  // One component per employee sent.
  Relogio(3);

  Envia();

  // ALTERAR goes through the add list like INSERIR, EXCLUIR through the deletion list; with this
  // older-generation turn the key sent is the PIS.
  EXPECT_THAT(recebidos, ElementsAre(u"+11111111111", u"+22222222222", u"-33333333333"));
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"N", u"N", u"N"));
  // Added and altered employees are marked as on the clock, the withdrawn one as not.
  EXPECT_THAT(Fila(u"estanorep"), ElementsAre(u"S", u"S", u"N"));
  // Only the clock's company loses the withdrawn employee.
  EXPECT_THAT(ColabRep(), ElementsAre(u"1/00014003750012345/11111111111/S",
                                      u"1/00014003750012345/22222222222/S",
                                      u"2/00014003750012345/33333333333/S"));
  EXPECT_THAT(
      host.log,
      ElementsAre(u"Iniciando envio dos colaboradores", u"Enviando 11111111111 - Ana Lima",
                  u"Enviando 22222222222 - Bruno Dias", u"Enviando 33333333333 - Carla Reis"));
  // One status line for the whole run, not one per employee.
  EXPECT_THAT(host.statuses, ElementsAre(u"Envio funcionários"));
  // The history statement is prepared, never run.
  EXPECT_THAT(
      testing::Coluna(host.afd, u"select count(*) as v from tbhstoperacao_00014003750012345"),
      ElementsAre(u"0"));
}

TEST_F(EnviaColaboradoresTest, ClockGenerationChoosesTheKeyAndTheLoggedDocument) {
  struct Case {
    bool rep671;
    std::u16string recebido;
    std::u16string linha;
  };
  const Case cases[] = {
      {true, u"+12345678909", u"Enviando 123.456.789-09 - Davi Souza"},
      {false, u"+12045678901", u"Enviando 120.45678.90-1 - Davi Souza"},
  };
  // PIS and CPF are stored formatted, so the choice of key shows in the digits the clock receives.
  host.Colaborador(u"120.45678.90-1", u"Davi Souza", u"123.456.789-09");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rep671);
    // The queue is emptied before each round so exactly one row is sent.
    testing::Executa(host.afd, u"delete from tbenviorep_00014003750012345");
    host.Fila(u"120.45678.90-1", u"N", true);
    host.turno.vlrep671 = c.rep671;
    host.log.clear();
    recebidos.clear();
    Relogio(1);

    Envia();

    // The key is sent digits only: the CPF for the 671 clock, the PIS otherwise, while the log
    // shows the chosen document still formatted.
    EXPECT_THAT(recebidos, ElementsAre(c.recebido));
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], c.rep671 ? u"Iniciando envio dos colaboradores para relógio 671"
                                    : u"Iniciando envio dos colaboradores");
    EXPECT_EQ(host.log[1], c.linha);
    EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"N"));
  }
}

// The only row is NADA, so the statement returns nothing and the run stops before any clock work.
TEST_F(EnviaColaboradoresTest, EmptyQueueLogsAndOpensNoWindow) {
  host.Fila(u"44444444444", u"N", false);  // NADA
  Envia();
  EXPECT_THAT(host.log, ElementsAre(u"Sem lista de colaboradores para enviar"));
  EXPECT_THAT(host.statuses, IsEmpty());
  EXPECT_EQ(host.janelas.criadas, 0);
  // The NADA row is left marked to send.
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"S"));
}

TEST_F(EnviaColaboradoresTest, RefusedSendLeavesTheRowPendingAndTheRunGoesOn) {
  for (bool operador : {true, false}) {
    SCOPED_TRACE(operador);
    // Each round gets its own folder, factory and host, so the fixture's host is not touched.
    quelvar::testing::TempDir outra;
    quelvar::testing::MockSdkFactory sdk;
    testing::StaffHost h(outra.Path(), sdk);
    h.app.has_operator = operador;
    h.Colaborador(u"11111111111", u"Ana Lima");
    h.Colaborador(u"22222222222", u"Bruno Dias");
    h.Fila(u"11111111111", u"N", true);
    h.Fila(u"22222222222", u"N", true);
    // Only the first component's list send fails; the second Prepare adds a component whose list
    // send keeps the mock's default answer, so the second employee goes through.
    ON_CALL(sdk.Prepare(), EnviarListaIndividualFuncionarios).WillByDefault(Return(1));
    sdk.Prepare();

    ExecutaEnvio(h);

    // The box is raised in both modes; only without an operator is the failure also logged.
    EXPECT_THAT(h.app.boxes, ElementsAre(u"Falha: Erro"));
    std::vector<std::u16string> log = {u"Iniciando envio dos colaboradores",
                                       u"Enviando 11111111111 - Ana Lima"};
    if (!operador) log.push_back(u"Falha: Erro");
    log.push_back(u"Enviando 22222222222 - Bruno Dias");
    EXPECT_EQ(h.log, log);
    EXPECT_THAT(testing::Coluna(h.afd,
                                u"select enviar as v from tbenviorep_00014003750012345 "
                                u"order by rowid"),
                ElementsAre(u"S", u"N"));
    // One window per employee, the refused one included.
    EXPECT_EQ(h.janelas.criadas, 2);
  }
}

TEST_F(EnviaColaboradoresTest, EmployeeRefusedByTheClockStaysPending) {
  host.Colaborador(u"11111111111", u"Ana Lima");
  host.Colaborador(u"22222222222", u"Bruno Dias");
  host.Fila(u"11111111111", u"N", true);
  host.Fila(u"22222222222", u"N", true);
  // This component's add answers 2, which the run logs as ERRO_CPF and treats as a refusal of that
  // employee alone; Relogio then adds the component for the second employee.
  ON_CALL(factory.Prepare(), IncluirFuncionariosLista).WillByDefault(Return(2));
  Relogio(1);

  Envia();

  EXPECT_THAT(host.log, ElementsAre(u"Iniciando envio dos colaboradores",
                                    u"Enviando 11111111111 - Ana Lima", u"ERRO: ERRO_CPF",
                                    u"Colaborador recusado pelo relógio, fica pendente: PIS "
                                    u"11111111111",
                                    u"Enviando 22222222222 - Bruno Dias"));
  // A refusal of one employee raises no box, unlike a refused list.
  EXPECT_THAT(host.app.boxes, IsEmpty());
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"S", u"N"));
  EXPECT_THAT(ColabRep(), ElementsAre(u"1/00014003750012345/22222222222/S"));
}

TEST_F(EnviaColaboradoresTest, RowWithoutEmployeeInTheCompanyIsNotSent) {
  // This employee is registered only in company 2, while the clock belongs to company 1.
  host.Colaborador(u"55555555555", u"Outra Empresa", u"555.555.555-55", 2);
  host.Colaborador(u"66666666666", u"Fabio Melo");
  host.Fila(u"55555555555", u"N", true);
  host.Fila(u"66666666666", u"N", true);
  Relogio(1);

  Envia();

  EXPECT_THAT(recebidos, ElementsAre(u"+66666666666"));
  // The employee without a registration gets no window, so only one is created.
  EXPECT_EQ(host.janelas.criadas, 1);
  EXPECT_THAT(host.log, ElementsAre(u"Iniciando envio dos colaboradores",
                                    u"Colaborador não enviado: PIS 55555555555 sem cadastro na "
                                    u"empresa 1",
                                    u"Enviando 66666666666 - Fabio Melo"));
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"S", u"N"));
}

TEST_F(EnviaColaboradoresTest, QuoteInAPisCannotWidenTheFinalUpdate) {
  // A PIS holding quotes; the final update must still touch only this employee's row.
  host.Colaborador(u"1' or '1'='1", u"Gil Paz");
  host.Fila(u"1' or '1'='1", u"N", true);
  host.Fila(u"77777777777", u"N", false);  // NADA, must stay pending
  Relogio(1);

  Envia();

  // The NADA row keeps enviar 'S' and estanorep 'N', so the update was not widened to it.
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"N", u"S"));
  EXPECT_THAT(Fila(u"estanorep"), ElementsAre(u"S", u"N"));
}

TEST_F(EnviaColaboradoresTest, DatabaseErrorWhileRecordingEndsTheRunAfterThatEmployee) {
  for (const auto* pis : {u"01", u"02", u"03", u"04"}) {
    host.Colaborador(pis, u"Pessoa");
    host.Fila(pis, u"N", true);
  }
  // The trigger aborts any update of row 02 with a database error.
  testing::Executa(host.afd,
                   u"create trigger falha before update on tbenviorep_00014003750012345 "
                   u"when old.pis = '02' begin select raise(abort, 'disco cheio'); end");
  Relogio(4);

  Envia();

  // Row 02 reached the clock before its update failed, and no later employee is tried.
  EXPECT_THAT(recebidos, ElementsAre(u"+01", u"+02"));
  EXPECT_EQ(host.janelas.criadas, 2);
  // The window opened for the failing employee is closed even though the run ends there.
  EXPECT_EQ(host.janelas.vivas, 0);
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"N", u"S", u"S", u"S"));
  ASSERT_FALSE(host.log.empty());
  // The last log line carries the prefix and the database's own message.
  EXPECT_EQ(host.log.back().rfind(u"Falha ao preparar lista de colaboradores: ", 0), 0u)
      << Utf16ToUtf8(host.log.back());
  EXPECT_NE(host.log.back().find(u"disco cheio"), std::u16string::npos);
}

TEST_F(EnviaColaboradoresTest, OneWindowPerEmployeeNeverTwoAtOnce) {
  for (int i = 0; i < 10; ++i) {
    // ToU16 of a single digit gives an eleven-character PIS per employee.
    const std::u16string pis = u"0000000000" + ToU16(i);
    host.Colaborador(pis, u"Pessoa");
    host.Fila(pis, u"N", true);
  }
  Relogio(10);

  Envia();

  EXPECT_EQ(recebidos.size(), 10u);
  EXPECT_EQ(host.janelas.criadas, 10);
  // At most one window alive at a time, so each window is closed before the next opens.
  EXPECT_EQ(host.janelas.max_vivas, 1);
  EXPECT_EQ(host.janelas.vivas, 0);
  // One message step per employee.
  EXPECT_EQ(host.app.message_steps, 10);
}

TEST_F(EnviaColaboradoresTest, UnsafeTableNamesRunNoStatement) {
  struct Case {
    std::u16string banco;
    std::u16string vlidrep;
  };
  // A trailing space, a semicolon and spaces, a dot and dashes, and an empty database name each
  // break the letters, digits and underscore rule.
  const Case cases[] = {
      {u"halvoret_afd", u"00014003750012345 "},
      {u"halvoret_afd", u"1; drop table tbcolabrep"},
      {u"halvoret_afd.dbo.x --", u"00014003750012345"},
      {u"", u"00014003750012345"},
  };
  host.Colaborador(u"11111111111", u"Ana Lima");
  host.Fila(u"11111111111", u"N", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.banco + u"|" + c.vlidrep));
    host.banco_afd = c.banco;
    host.turno.vlidrep = c.vlidrep;
    host.log.clear();
    Envia();
    // A statement that ran would have logged its outcome or its failure.
    ASSERT_EQ(host.log.size(), 1u);
    // The message quotes the whole table name the run would have used.
    EXPECT_EQ(host.log[0], u"Colaboradores não enviados: nome de tabela inválido '" + c.banco +
                               u".dbo.tbenviorep_" + c.vlidrep +
                               u"' (somente letras, dígitos e sublinhado são aceitos)");
  }
  EXPECT_EQ(host.janelas.criadas, 0);
  // No case opened a window or changed the queued row.
  EXPECT_THAT(Fila(u"enviar"), ElementsAre(u"S"));
}

TEST_F(EnviaColaboradoresTest, MissingQueueTableIsLoggedWithThePrefix) {
  // Points at a queue table that does not exist.
  host.turno.vlidrep = u"00014003750099999";
  Envia();
  ASSERT_EQ(host.log.size(), 1u);
  // Failing to open the queue is logged once, with the same prefix as a failure while recording.
  EXPECT_EQ(host.log[0].rfind(u"Falha ao preparar lista de colaboradores: ", 0), 0u);
}

}  // namespace
}  // namespace quelvar::staff
