#include "collect/ImportaAfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AmbienteColeta.h"

namespace quelvar::collect {
namespace {

using Linhas = std::vector<std::u16string>;

const std::u16string kPonto = u"00000012332024-03-15T08:01:00-030012345678909 DD67";

class ImportaAfdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ambiente.Relogio(u"00014003750012345", u"00014003750012345");
    CriaTabela(u"00014003750012345");
  }
  void CriaTabela(const std::u16string& idrep) {
    ambiente.Sql(u"create table halvoret_afd.dbo.tbafd_" + idrep +
                 u"(nsr varchar(9) NOT NULL, tiporeg varchar(1) NOT NULL, conteudo varchar(500) "
                 u"NOT NULL, importado char(1) NOT NULL, datahorainclusao datetime, PRIMARY KEY "
                 u"(nsr))");
  }
  std::vector<std::u16string> Coluna(std::u16string_view coluna) {
    return ambiente.Coluna(u"select " + std::u16string(coluna) +
                               u" from halvoret_afd.dbo.tbafd_00014003750012345 order by nsr",
                           coluna);
  }

  testing::AmbienteColeta ambiente;
};

TEST_F(ImportaAfdTest, StoresTheRowAndImportsTheLineForTheClock) {
  EXPECT_EQ(ambiente.Importa(kPonto), DestinoRegistro::Gravado);
  EXPECT_EQ(Coluna(u"nsr"), Linhas{u"000000123"});
  EXPECT_EQ(Coluna(u"tiporeg"), Linhas{u"3"});
  EXPECT_EQ(Coluna(u"conteudo"), Linhas{kPonto});
  EXPECT_EQ(Coluna(u"importado"), Linhas{u"N"});
  EXPECT_EQ(Coluna(u"datahorainclusao").at(0).size(), 23u);  // the server's time, to the ms
  EXPECT_EQ(ambiente.Coluna(u"select linha || '|' || rep || '|' || idempresa || '|' || "
                            u"idunidade as chamada from importados",
                            u"chamada"),
            Linhas{kPonto + u"|00014003750012345|1|2"});
  EXPECT_TRUE(ambiente.log.empty());
}

TEST_F(ImportaAfdTest, SameLineTwiceIsRefusedButCountsAsStoredAndIsImportedAgain) {
  EXPECT_EQ(ambiente.Importa(kPonto), DestinoRegistro::Gravado);
  EXPECT_EQ(ambiente.Importa(kPonto), DestinoRegistro::JaGravado);
  ASSERT_EQ(ambiente.log.size(), 1u);
  EXPECT_EQ(ambiente.log[0].rfind(u"Falha ao inserir registro na tabela AFD: ", 0), 0u);
  EXPECT_EQ(Coluna(u"conteudo"), Linhas{kPonto});
  EXPECT_EQ(ambiente.Importados(), (Linhas{kPonto, kPonto}));
}

TEST_F(ImportaAfdTest, MissingProcedureStillStoresEveryLine) {
  ambiente.Sql(u"drop view spImportaAfd");
  const Linhas linhas = {u"0000000013x", u"0000000023y"};
  for (const auto& l : linhas) EXPECT_EQ(ambiente.Importa(l), DestinoRegistro::Gravado);
  EXPECT_EQ(Coluna(u"conteudo"), linhas);
  ASSERT_EQ(ambiente.log.size(), 2u);
  for (const auto& l : ambiente.log) {
    EXPECT_EQ(l.rfind(u"Falha ao executar spimportaafd: ", 0), 0u) << Utf16ToUtf8(l);
  }
}

TEST_F(ImportaAfdTest, InsertFailureOtherThanADuplicateMeansNotStored) {
  ambiente.Sql(u"drop table halvoret_afd.dbo.tbafd_00014003750012345");
  EXPECT_EQ(ambiente.Importa(kPonto), DestinoRegistro::NaoGravado);
  EXPECT_EQ(ambiente.log.at(0).rfind(u"Falha ao inserir registro na tabela AFD: ", 0), 0u);
}

TEST_F(ImportaAfdTest, TwoClocksGoToTheirOwnTablesWithTheirOwnKeys) {
  ambiente.Relogio(u"00014003750012346", u"00014003750012346", u"4.11", u"10.0.0.2");
  ambiente.row.idempresa = 7;
  ambiente.row.idunidade = 8;
  CriaTabela(u"00014003750012346");
  ambiente.Importa(u"0000000013segundo");
  ambiente.Relogio(u"00014003750012345", u"00014003750012345");
  ambiente.Importa(u"0000000013primeiro");

  EXPECT_EQ(ambiente.Gravados(u"00014003750012345"), Linhas{u"0000000013primeiro"});
  EXPECT_EQ(ambiente.Gravados(u"00014003750012346"), Linhas{u"0000000013segundo"});
  EXPECT_EQ(ambiente.Coluna(u"select rep || '|' || idempresa || '|' || idunidade as chamada "
                            u"from importados order by rowid",
                            u"chamada"),
            (Linhas{u"00014003750012346|7|8", u"00014003750012345|1|2"}));
}

// A line of the wrong shape would break the rule that every nsr is nine
// digits (and so the next run's starting point) or not fit conteudo.
TEST_F(ImportaAfdTest, LinesOfTheWrongShapeAreLoggedByTheirStartAndLengthAndNotStored) {
  struct Case {
    std::u16string linha;
    DestinoRegistro esperado;
    std::u16string registrado;  // how the log shows a refused line
  };
  const std::u16string longa = u"000000004" + std::u16string(492, u'x');
  const Case cases[] = {
      {u"000000001", DestinoRegistro::Recusado, u"000000001 (9 caracteres)"},    // no record type
      {u"0000000023", DestinoRegistro::Gravado, {}},                             // 10: the least
      {u"000000003" + std::u16string(491, u'x'), DestinoRegistro::Gravado, {}},  // 500: the most
      // 501: the log keeps the first 100 characters and the length
      {longa, DestinoRegistro::Recusado, longa.substr(0, 100) + u"... (501 caracteres)"},
      {u"00000000A3resto", DestinoRegistro::Recusado, u"00000000A3resto (15 caracteres)"},
      {u" 000000063resto", DestinoRegistro::Recusado, u" 000000063resto (15 caracteres)"},
      {u"-000000073resto", DestinoRegistro::Recusado, u"-000000073resto (15 caracteres)"},
      {u"00000008\u0663"
       u"3resto",
       DestinoRegistro::Recusado,
       u"00000008\u0663"
       u"3resto (15 caracteres)"},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) {
    ambiente.log.clear();
    EXPECT_EQ(ambiente.Importa(c.linha), c.esperado) << Utf16ToUtf8(c.linha);
    if (c.esperado == DestinoRegistro::Recusado) {
      EXPECT_EQ(ambiente.log,
                Linhas{u"Registro AFD com formato inválido, não gravado: " + c.registrado});
    }
  }
  EXPECT_EQ(Coluna(u"nsr"), (Linhas{u"000000002", u"000000003"}));
  EXPECT_EQ(ambiente.Importados().size(), 2u);  // refused lines are not imported either
}

TEST_F(ImportaAfdTest, UnsafeNamesNeverReachAStatement) {
  for (auto [banco, idrep] : {std::pair<std::u16string, std::u16string>{
                                  u"halvoret_afd", u"1 (nsr) values ('x'); drop table tbrep; --"},
                              {u"x.dbo.tbrep; --", u"00014003750012345"}}) {
    ambiente.log.clear();
    ambiente.banco_ = banco;
    ambiente.row.idrep = idrep;
    EXPECT_EQ(ambiente.Importa(kPonto), DestinoRegistro::NaoGravado);
    EXPECT_EQ(ambiente.log.size(), 1u);
  }
  EXPECT_TRUE(ambiente.Importados().empty());
  EXPECT_EQ(ambiente.Coluna(u"select count(*) as n from tbrep", u"n"), Linhas{u"1"});
}

// What a process killed inside COMMIT leaves on SQLite: the application's
// file committed (import and hand-over mark), the AFD file not. The clock's
// next turn stores the record from its mark, without a second hand-over, and
// goes on after it.
TEST_F(ImportaAfdTest, ARecordHandedOverByARunThatDiedBeforeItsRowIsStoredButNotHandedOverAgain) {
  ambiente.NovoTurno().Entregas();  // makes the mark's row, as any first record would
  ambiente.Sql(u"update tbcoletaentregue set linha = '" + kPonto +
               u"' where idrep = '00014003750012345'");
  ambiente.NovoTurno();
  EXPECT_EQ(ambiente.Importa(u"0000001243x"), DestinoRegistro::Gravado);
  EXPECT_EQ(Coluna(u"conteudo"), (Linhas{kPonto, u"0000001243x"}));
  EXPECT_EQ(ambiente.Importados(), Linhas{u"0000001243x"});
  EXPECT_EQ(ambiente.log,
            Linhas{u"Registro já entregue ao spimportaafd, apenas gravado: NSR 000000123"});
}

// The mark holds the clock's last hand-over while its collection runs, and
// is cleared when the collection ends.
TEST_F(ImportaAfdTest, TheMarkHoldsTheLastHandOverUntilTheCollectionEnds) {
  const auto marca = [&] {
    return ambiente.Coluna(u"select idrep || '|' || linha as m from tbcoletaentregue", u"m");
  };
  ambiente.Importa(kPonto);
  ambiente.Importa(u"0000001243x");
  EXPECT_EQ(marca(), Linhas{u"00014003750012345|0000001243x"});
  ambiente.Turno().EsqueceEntregas();
  EXPECT_EQ(marca(), Linhas{u"00014003750012345|"});
  EXPECT_EQ(ambiente.Importados(), (Linhas{kPonto, u"0000001243x"}));
}

// A procedure whose failure ends the whole transaction (here a trigger's
// RAISE(ROLLBACK); on a server a ROLLBACK in its handler, XACT_ABORT or a
// deadlock) takes the record's row with it: the record counts as not stored,
// and the next record gets a transaction of its own, on either backend.
class ProcedimentoDesfazTransacao : public ::testing::TestWithParam<bool> {};

TEST_P(ProcedimentoDesfazTransacao, TheRecordIsNotStoredAndTheNextOneHasItsOwnTransaction) {
  if (GetParam()) {
    if (const std::string motivo = quelvar::testing::UseTestOdbcDrivers(); !motivo.empty()) {
      GTEST_SKIP() << motivo;
    }
  }
  testing::AmbienteColeta ambiente(GetParam());
  ambiente.Relogio(u"00014003750012345", u"00014003750012345");
  ambiente.Sql(
      u"create table halvoret_afd.dbo.tbafd_00014003750012345(nsr varchar(9) NOT NULL, "
      u"tiporeg varchar(1) NOT NULL, conteudo varchar(500) NOT NULL, importado char(1) "
      u"NOT NULL, datahorainclusao datetime, PRIMARY KEY (nsr))");
  ambiente.Sql(
      u"create trigger desfaz before insert on importados when new.linha like "
      u"'000000007%' begin select raise(rollback, 'importacao recusada'); end");
  const Linhas linhas = {u"0000000063a", u"0000000073b", u"0000000083c", u"0000000093d"};
  const DestinoRegistro esperado[] = {DestinoRegistro::Gravado, DestinoRegistro::NaoGravado,
                                      DestinoRegistro::Gravado, DestinoRegistro::Gravado};
  for (size_t i = 0; i < linhas.size(); ++i) {
    EXPECT_EQ(ambiente.Importa(linhas[i]), esperado[i]) << Utf16ToUtf8(linhas[i]);
  }
  EXPECT_EQ(ambiente.Gravados(u"00014003750012345"),
            (Linhas{u"0000000063a", u"0000000083c", u"0000000093d"}));
  EXPECT_EQ(ambiente.Importados(), (Linhas{u"0000000063a", u"0000000083c", u"0000000093d"}));
  EXPECT_TRUE(std::find(ambiente.log.begin(), ambiente.log.end(),
                        u"Transação desfeita pelo spimportaafd, registro não gravado: NSR "
                        u"000000007") != ambiente.log.end());
  // Every later record was committed in a transaction of its own: nothing
  // is left open on the connection.
  EXPECT_FALSE(ambiente.Conexao().Current().InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, ProcedimentoDesfazTransacao, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "odbc" : "sqlite"; });

}  // namespace
}  // namespace quelvar::collect
