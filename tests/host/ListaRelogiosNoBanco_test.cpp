// The clock list and the status update, as the pass builds them, run
// unchanged on both backends over SQLite files.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "collect/InstrucoesAfd.h"
#include "external/database/Backends.h"
#include "host/pass/ListaRelogios.h"

namespace quelvar::host {
namespace {

using db::testing::ExpectLocalNow;
using db::testing::kClock;

// "Recepção" from code units, independent of this file's encoding.
const std::u16string kRecepcao = u"Recep\u00e7\u00e3o";

// Parameterized by a backend maker. DatabaseBehaviour supplies Exec, NewQuery and connection_ over
// a SQLite file.
class ListaRelogiosNoBanco : public db::testing::DatabaseBehaviour {};

TEST_P(ListaRelogiosNoBanco, ClockListAndStatusUpdate) {
  Exec(
      {u"create table tbrep (idrep varchar(17), descricao varchar(100), ip varchar(20), "
       u"portaip integer, idempresa integer, idunidade integer, modeloequipamento text, "
       u"ativo char(1), comunicalocal char(1), ultimostatus text, dhultimostatus datetime)"});
  // Only kClock and '5' are expected back. '2' has another model, '3' has ativo 'N' and '4' has
  // comunicalocal 'S'. Row '5', with a null descricao and another company and unit, is still
  // listed.
  Exec({u"insert into tbrep values ('" + kClock + u"', '" + kRecepcao +
            u"', '192.168.0.101', 3000, 1, 1, 'QUELVAR671', 'S', 'N', 'antigo', null),",
        u"('2', 'outro modelo', '', 0, 1, 1, 'OUTRO', 'S', 'N', null, null),",
        u"('3', 'inativo', '', 0, 1, 1, 'QUELVAR671', 'N', 'N', null, null),",
        u"('4', 'local', '', 0, 1, 1, 'QUELVAR671', 'S', 'S', null, null),",
        u"('5', null, '', 0, 2, 3, 'QUELVAR671', 'S', 'N', null, null)"});

  auto list = std::make_unique<db::Query>(connection_);
  EscreveListaRelogios(*list);
  list->Open();
  // kClock is read first and '5' second.
  ASSERT_EQ(list->RecordCount(), 2u);
  EXPECT_EQ(list->FieldByName(u"descricao").AsString(), kRecepcao);
  EXPECT_EQ(list->FieldByName(u"portaip").AsInteger(), 3000);
  list->Next();
  EXPECT_EQ(list->FieldByName(u"idrep").AsString(), u"5");
  // The null descricao reads back as an empty string.
  EXPECT_EQ(list->FieldByName(u"descricao").AsString(), u"");

  auto status = NewQuery(collect::TextoAtualizaStatus());
  // An empty status must be stored as '' rather than NULL, which the check on ultimostatus below
  // confirms.
  status->ParamText(u"pstatus", u"");
  status->ParamText(u"pidrep", kClock);
  status->ExecSQL();
  auto row = NewQuery({u"select ultimostatus, dhultimostatus from tbrep where idrep = :p"});
  row->ParamText(u"p", kClock);
  row->Open();
  EXPECT_FALSE(row->FieldByName(u"ultimostatus").IsNull());
  EXPECT_EQ(row->FieldByName(u"ultimostatus").AsString(), u"");
  // The update also stamps dhultimostatus with the local current time.
  ExpectLocalNow(row->FieldByName(u"dhultimostatus").AsString());
}

// The same test runs once on SQLite and once over ODBC, and BackendName names each instance.
INSTANTIATE_TEST_SUITE_P(backends, ListaRelogiosNoBanco,
                         ::testing::Values(db::testing::SqliteMaker(), db::testing::OdbcMaker()),
                         db::testing::BackendName);

}  // namespace
}  // namespace quelvar::host
