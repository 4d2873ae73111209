// The collection's statements, as the turn builds them, run unchanged on both
// backends over SQLite files.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "collect/InstrucoesAfd.h"
#include "external/database/Backends.h"

namespace quelvar::collect {
namespace {

using db::testing::ErrorOf;
using db::testing::ExpectLocalNow;
using db::testing::kClock;
using ::testing::HasSubstr;

class InstrucoesAfdNoBanco : public db::testing::DatabaseBehaviour {
 protected:
  const std::u16string tabela_ = TabelaAfd(kAfd, kClock);
};

// The steps depend on one another: the table is created before the inserts, and the inserts come
// before the maximum and count queries.
TEST_P(InstrucoesAfdNoBanco, AfdTableIsCreatedFilledAndReadThroughItsThreePartName) {
  // Before the table exists the query fails; that is how a first collection is told.
  EXPECT_THAT(ErrorOf([&] { NewQuery(TextoMaiorNsr(tabela_))->Open(); }),
              HasSubstr("no such table"));

  NewQuery(TextoCriaTabelaAfd(tabela_))->ExecSQL();
  {
    // On an empty table, maximo reads as 0, so a first collection starts from zero.
    auto query = NewQuery(TextoMaiorNsr(tabela_));
    query->Open();
    EXPECT_EQ(query->FieldByName(u"maximo").AsInteger(), 0);
  }

  auto insert = NewQuery(TextoInsereAfd(tabela_));
  // The code reads the first nine characters as the NSR and the tenth as the record type:
  // "000000099" and "000000123", each with type "3".
  for (const auto* line : {u"0000000993121220261504", u"0000001233121220261505"}) {
    const std::u16string linha = line;
    insert->ParamText(u"pnsr", linha.substr(0, 9));
    insert->ParamText(u"ptiporeg", linha.substr(9, 1));
    insert->ParamText(u"pconteudo", linha);
    insert->ParamText(u"pimportado", u"N");
    // The parameters stay bound after each run, so running it again repeats the second line's NSR
    // 000000123.
    insert->ExecSQL();
  }
  // A stored NSR is refused by the key.
  EXPECT_THAT(ErrorOf([&] { insert->ExecSQL(); }), HasSubstr("UNIQUE"));

  auto maior = NewQuery(TextoMaiorNsr(tabela_));
  maior->Open();
  // 123 comes from "000000123", the larger of the two stored NSRs.
  EXPECT_EQ(maior->FieldByName(u"maximo").AsInteger(), 123);
  auto conta = NewQuery(TextoContaNsr(tabela_));
  // One stored NSR and one absent NSR give counts of 1 and 0.
  for (const auto& [nsr, quantos] : {std::pair{u"000000123", 1}, std::pair{u"000000124", 0}}) {
    conta->ParamText(u"pnsr", nsr);
    conta->Open();
    EXPECT_EQ(conta->FieldByName(u"quantos").AsInteger(), quantos) << Utf16ToUtf8(nsr);
  }
  // The insert binds no timestamp, so datahorainclusao comes from the statement's own text and
  // must read as the current local time.
  ExpectLocalNow(Single({u"select datahorainclusao from " + tabela_ + u" where nsr = '000000123'"},
                        u"datahorainclusao"));

  // The table lives in the AFD database file, not in the application's.
  EXPECT_EQ(
      Single({u"select count(*) as n from sqlite_master where name = 'tbafd_" + kClock + u"'"},
             u"n"),
      u"0");
  // A separate connection opened directly on the AFD file, querying the bare table name, shows
  // that the rows landed in that file.
  db::Connection afd;
  afd.Settings = GetParam().settings(AfdFile());
  afd.Connect();
  db::Query rows(afd);
  rows.SQL.Add(u"select conteudo from tbafd_" + kClock + u" order by nsr");
  rows.Open();
  // Both rows are there, and the refused duplicate added none.
  EXPECT_EQ(rows.RecordCount(), 2u);
}

TEST_P(InstrucoesAfdNoBanco, AMissingAfdDatabaseFailsClearlyWithoutCreatingIt) {
  std::filesystem::remove(AfdFile());
  const std::string message = ErrorOf([&] { NewQuery(TextoMaiorNsr(tabela_))->Open(); });
  EXPECT_THAT(message, HasSubstr("halvoret_afd"));
  EXPECT_THAT(message, HasSubstr("unable to open"));
  EXPECT_FALSE(std::filesystem::exists(AfdFile()));

  // Once the file is there, the next statement reaches it.
  CreateFile(AfdFile());
  // Once the file exists, the failure moves from opening the file to the missing table, so the
  // next statement tries the file again.
  EXPECT_THAT(ErrorOf([&] { NewQuery(TextoMaiorNsr(tabela_))->Open(); }),
              HasSubstr("no such table"));
}

TEST_P(InstrucoesAfdNoBanco, TheImportProcedureRunsAsAViewTriggerAndFailsWhenMissing) {
  auto exec = NewQuery(TextoImportaAfd());
  exec->ParamText(u"plinha", u"0000001233121220261505");
  exec->ParamText(u"prep", kClock);
  exec->ParamInteger(u"pidempresa", 1);
  exec->ParamInteger(u"pidunidade", 2);
  // With no spImportaAfd object, the error names it.
  EXPECT_THAT(ErrorOf([&] { exec->ExecSQL(); }), HasSubstr("spImportaAfd"));

  // The demo application's import: a view whose INSTEAD OF trigger stores the line.
  Exec({u"create table marcacao (linha text, idrep text, idempresa integer, idunidade integer)"});
  // The "where 0" leaves the view with no rows; it exists only as an insert target for the
  // trigger.
  Exec(
      {u"create view spImportaAfd as select linha, idrep, idempresa, idunidade from marcacao "
       u"where 0"});
  Exec({u"create trigger spImportaAfd_importa instead of insert on spImportaAfd", u"begin",
        u"  insert into marcacao values (new.linha, new.idrep, new.idempresa, new.idunidade);",
        u"end"});
  // The same query object and parameters now succeed, once the trigger handles the insert.
  exec->ExecSQL();
  auto query = NewQuery({u"select linha, idrep, idempresa, idunidade from marcacao"});
  query->Open();
  ASSERT_EQ(query->RecordCount(), 1u);
  EXPECT_EQ(query->FieldByName(u"linha").AsString(), u"0000001233121220261505");
  EXPECT_EQ(query->FieldByName(u"idrep").AsString(), kClock);
  EXPECT_EQ(query->FieldByName(u"idempresa").AsInteger(), 1);
  EXPECT_EQ(query->FieldByName(u"idunidade").AsInteger(), 2);
}

// Every test runs once for each backend maker, and BackendName labels the instances.
INSTANTIATE_TEST_SUITE_P(backends, InstrucoesAfdNoBanco,
                         ::testing::Values(db::testing::SqliteMaker(), db::testing::OdbcMaker()),
                         db::testing::BackendName);

}  // namespace
}  // namespace quelvar::collect
