// The employee run's statements, as it builds them, run unchanged on both
// backends over SQLite files.

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <utility>

#include "common/Utf.h"
#include "external/database/Backends.h"
#include "staff/Instrucoes.h"

namespace quelvar::staff {
namespace {

using db::testing::ExpectLocalNow;
using db::testing::kClock;

// "João ÁÉÍÓÚ çõê" from code units, independent of this file's encoding.
const std::u16string kAccents = u"Jo\u00e3o \u00c1\u00c9\u00cd\u00d3\u00da \u00e7\u00f5\u00ea";

// Runs each test once per backend given at instantiation, using the shared database fixture's
// Exec, NewQuery and Single helpers.
class InstrucoesNoBanco : public db::testing::DatabaseBehaviour {};

TEST_P(InstrucoesNoBanco, EmployeeQueueDetailsAndDeliveryRecords) {
  // The queue is created under the same database-qualified name the statements use, so they find
  // it unchanged.
  const std::u16string queue = u"halvoret_afd.dbo.tbenviorep_" + kClock;
  Exec({u"create table " + queue +
        u" (pis text, enviar char(1), estanorep char(1), repcolaborador char(1), "
        u"filtrorep char(1), gruporep char(1))"});
  Exec({u"insert into " + queue + u" values",
        u"('1', 'S', 'N', 'S', 'N', 'N'),",   // INSERIR
        u"('2', 'S', 'N', 'N', 'N', 'N'),",   // NADA: left out
        u"('3', 'S', 'S', 'N', 'S', 'N'),",   // ALTERAR
        u"('4', 'S', null, 'N', 'N', 'N'),",  // EXCLUIR
        u"('5', 'S', null, 'N', 'N', 'S'),",  // ALTERAR
        u"('6', 'N', 'N', 'S', 'S', 'S')"});  // not pending

  auto envios = NewQuery(TextoFilaEnvio(kAfd, kClock));
  envios->Open();
  // A set makes the check independent of the order in which the query returns rows.
  std::set<std::pair<std::u16string, std::u16string>> got;
  for (; !envios->Eof(); envios->Next()) {
    got.emplace(envios->FieldByName(u"pis").AsString(),
                envios->FieldByName(u"operacao").AsString());
  }
  EXPECT_EQ(got,
            (std::set<std::pair<std::u16string, std::u16string>>{
                {u"1", u"INSERIR"}, {u"3", u"ALTERAR"}, {u"4", u"EXCLUIR"}, {u"5", u"ALTERAR"}}));

  Exec(
      {u"create table tbcolaborador (idempresa integer, idunidade integer, idcolaborador integer, "
       u"cpf text, pis text, nome text)"});
  Exec(
      {u"create table tbcolaboradorbiometria (idempresa integer, pis text, codigobiometria text, "
       u"usadigital text, idcracha text, senharep text)"});
  Exec({u"create table tbcontrole (idempresa integer, idunidade integer, idcolaborador integer)"});
  // Company 2 also has pis 1, so the details query must filter by company to return a single
  // employee.
  Exec({u"insert into tbcolaborador values (1, 1, 10, '123.456.789-09', '1', '" + kAccents +
        u"'), (1, 1, 11, '', '3', 'Sem biometria'), (2, 1, 12, '', '1', 'Outra empresa')"});
  Exec(
      {u"insert into tbcolaboradorbiometria values (1, '1', 'b1', 'S', '77', '1234'), "
       u"(1, '1', 'b2', 'N', '78', '5678')"});
  // Two control rows times two biometric rows for pis 1 give the four joined rows noted below.
  Exec({u"insert into tbcontrole values (1, 1, 10), (1, 1, 10)"});

  auto details = NewQuery(TextoDadosColaborador());
  details->ParamInteger(u"pidempresa", 1);
  details->ParamText(u"ppis", u"1");
  details->Open();
  ASSERT_EQ(details->RecordCount(), 1u);  // four joined rows, the first one taken
  EXPECT_EQ(details->FieldByName(u"nome").AsString(), kAccents);
  EXPECT_EQ(details->FieldByName(u"cpf").AsString(), u"123.456.789-09");
  // Which biometric row comes first is not fixed, so either flag value is accepted.
  EXPECT_THAT(Utf16ToUtf8(details->FieldByName(u"usabiometria").AsString()),
              ::testing::AnyOf("S", "N"));
  // The same query object is reopened with a new pis; pis 3 still returns its employee with empty
  // biometric fields.
  details->ParamText(u"ppis", u"3");
  details->Open();
  ASSERT_EQ(details->RecordCount(), 1u);
  EXPECT_EQ(details->FieldByName(u"idcracha").AsString(), u"");  // no biometric row
  // An unknown pis yields no row at all.
  details->ParamText(u"ppis", u"9");
  details->Open();
  EXPECT_TRUE(details->Eof());

  Exec(
      {u"create table tbcolabrep (idempresa integer, idrep text, pis text, autorizado char(1), "
       u"datahora datetime)"});
  // The insert fills datahora itself; the check expects the current local time.
  auto authorise = NewQuery(TextoInsereColabRep());
  authorise->ParamInteger(u"idempresa", 1);
  authorise->ParamText(u"idrep", kClock);
  authorise->ParamText(u"pis", u"1");
  authorise->ParamText(u"autorizado", u"S");
  authorise->ExecSQL();
  ExpectLocalNow(Single({u"select datahora from tbcolabrep"}, u"datahora"));

  // Deleting by company, clock and pis removes the row just inserted, leaving the table empty.
  auto revoke = NewQuery(TextoExcluiColabRep());
  revoke->ParamInteger(u"pidempresa", 1);
  revoke->ParamText(u"pidrep", kClock);
  revoke->ParamText(u"ppis", u"1");
  revoke->ExecSQL();
  EXPECT_EQ(Single({u"select count(*) as n from tbcolabrep"}, u"n"), u"0");

  // Completing a delivery clears enviar and writes the given estanorep, here N, so pis 4 reads NN.
  auto done = NewQuery(TextoConcluiEnvio(kAfd, kClock));
  done->ParamText(u"pestanorep", u"N");
  done->ParamText(u"ppis", u"4");
  done->ExecSQL();
  EXPECT_EQ(Single({u"select enviar || estanorep as r from " + queue + u" where pis = '4'"}, u"r"),
            u"NN");
}

// Each backend becomes a named instance of the whole suite.
INSTANTIATE_TEST_SUITE_P(backends, InstrucoesNoBanco,
                         ::testing::Values(db::testing::SqliteMaker(), db::testing::OdbcMaker()),
                         db::testing::BackendName);

}  // namespace
}  // namespace quelvar::staff
