/*
 * Checks AdaptToSqlite, which rewrites statements written for SQL Server into ones SQLite runs,
 * and the helpers that attach extra database files. Each Case holds the input text, the expected
 * text and the database names the statement refers to besides main. The Adapts test compares both
 * the rewritten sql and that list of names. The cases cover getdate() becoming kNow, db.dbo.table
 * losing its dbo part, top N becoming a trailing limit N, and exec proc args becoming an insert.
 * The DialectFiles tests cover where an attached file lives, the statement that attaches it, and
 * which names still need attaching.
 */
#include "external/database/SqliteDialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"

namespace quelvar::db {
namespace {

// SQLite's local time with fractional seconds (%f is seconds with three decimals), the text that
// each getdate() call is replaced with.
constexpr char16_t kNow[] = u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";

struct Case {
  std::u16string given;
  std::u16string expected;
  // Each database name once, in order of first appearance, spelled as first seen and with doubled
  // brackets undone. For example, Afd.DBO.t, AFD.dbo.u gives only Afd, and [a]]b] gives a]b.
  std::vector<std::u16string> databases;
};

// gtest prints a failing parameter with this; the given text alone identifies the case.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << Utf16ToUtf8(c.given);
}

// Returns a std::u16string so expected values can be built with +, which two character arrays
// alone cannot do.
std::u16string Now() {
  return kNow;
}

class Dialect : public ::testing::TestWithParam<Case> {};

TEST_P(Dialect, Adapts) {
  const SqliteStatement adapted = AdaptToSqlite(GetParam().given);
  // Both sides are compared as UTF-8 so a mismatch prints as readable text.
  EXPECT_EQ(Utf16ToUtf8(adapted.sql), Utf16ToUtf8(GetParam().expected));
  EXPECT_EQ(adapted.databases, GetParam().databases);
}

// The system's statements, with `:name` already turned into `?`, lines joined by CR LF.
INSTANTIATE_TEST_SUITE_P(
    SystemStatements, Dialect,
    ::testing::Values(
        Case{u"select idempresa, idunidade, idrep, descricao, ip, portaip\r\nfrom tbrep \r\nwhere "
             u"\r\n   modeloequipamento = 'QUELVAR671' and \r\n   ativo = 'S' and \r\n   "
             u"comunicalocal = 'N'",
             u"select idempresa, idunidade, idrep, descricao, ip, portaip\r\nfrom tbrep \r\nwhere "
             u"\r\n   modeloequipamento = 'QUELVAR671' and \r\n   ativo = 'S' and \r\n   "
             u"comunicalocal = 'N'",
             {}},
        Case{u"update tbrep set dhultimostatus = getdate(), ultimostatus = ?\r\nwhere idrep = ?",
             u"update tbrep set dhultimostatus = " + Now() +
                 u", ultimostatus = ?\r\nwhere idrep = ?",
             {}},
        Case{u"select coalesce(max(nsr),0) as maximo from halvoret_afd.dbo.tbafd_00014003750012345",
             u"select coalesce(max(nsr),0) as maximo from halvoret_afd.tbafd_00014003750012345",
             {u"halvoret_afd"}},
        Case{u"CREATE TABLE afd.dbo.tbafd_1(\r\n  nsr varchar(9) NOT NULL,\r\n  datahorainclusao "
             u"datetime,\r\nPRIMARY KEY (nsr))",
             u"CREATE TABLE afd.tbafd_1(\r\n  nsr varchar(9) NOT NULL,\r\n  datahorainclusao "
             u"datetime,\r\nPRIMARY KEY (nsr))",
             {u"afd"}},
        Case{u"insert into afd.dbo.tbafd_1 (nsr, tiporeg, conteudo, importado, datahorainclusao) "
             u"values \r\n(?, ?, ?, ?, getdate()) ",
             u"insert into afd.tbafd_1 (nsr, tiporeg, conteudo, importado, datahorainclusao) "
             u"values \r\n(?, ?, ?, ?, " +
                 Now() + u") ",
             {u"afd"}},
        Case{u"exec spImportaAfd ?, ?, ?, ?", u"insert into spImportaAfd values (?, ?, ?, ?)", {}},
        Case{u"SELECT * FROM (\r\nselect\r\n\tcase when (estanorep = 'N') then 'INSERIR'\r\n\tEND "
             u"AS operacao,\r\n\tpis\r\nfrom afd.dbo.tbenviorep_1\r\nwhere enviar = 'S') "
             u"envios\r\nwhere operacao <> 'NADA'",
             u"SELECT * FROM (\r\nselect\r\n\tcase when (estanorep = 'N') then 'INSERIR'\r\n\tEND "
             u"AS operacao,\r\n\tpis\r\nfrom afd.tbenviorep_1\r\nwhere enviar = 'S') "
             u"envios\r\nwhere operacao <> 'NADA'",
             {u"afd"}},
        Case{u"select top 1\r\n   tbcolaborador.cpf,\r\n   tbcolaborador.nome\r\n\r\nfrom "
             u"tbcolaborador\r\nleft join tbcontrole on\r\n\ttbcontrole.idempresa = "
             u"tbcolaborador.idempresa\r\nwhere tbcolaborador.idempresa = ? and tbcolaborador.pis "
             u"= ?",
             u"select\r\n   tbcolaborador.cpf,\r\n   tbcolaborador.nome\r\n\r\nfrom "
             u"tbcolaborador\r\nleft join tbcontrole on\r\n\ttbcontrole.idempresa = "
             u"tbcolaborador.idempresa\r\nwhere tbcolaborador.idempresa = ? and tbcolaborador.pis "
             u"= ? limit 1",
             {}},
        Case{u"insert into tbcolabrep (idempresa, idrep, pis, autorizado, datahora) values "
             u"\r\n(?, ?, ?, ?, getdate())",
             u"insert into tbcolabrep (idempresa, idrep, pis, autorizado, datahora) values "
             u"\r\n(?, ?, ?, ?, " +
                 Now() + u")",
             {}},
        Case{u"update afd.dbo.tbenviorep_1 \r\nset enviar = 'N', estanorep = ? where pis = '12'",
             u"update afd.tbenviorep_1 \r\nset enviar = 'N', estanorep = ? where pis = '12'",
             {u"afd"}}));

// Only exact shapes are rewritten. A top with percent, inside a subquery or without a count stays
// as it is, and so do exec with @r =, a four-part name and a getdate that is a prefix or method.
// The limit goes before a trailing semicolon and comment, as in the top (2) case.
INSTANTIATE_TEST_SUITE_P(
    Rules, Dialect,
    ::testing::Values(
        // Keywords in any case; one database however it is spelled.
        Case{u"SELECT TOP 5 a FROM Afd.DBO.t, AFD.dbo.u WHERE d < GetDate ( )",
             u"SELECT a FROM Afd.t, AFD.u WHERE d < " + Now() + u" limit 5",
             {u"Afd"}},
        Case{u"EXECUTE sp 1", u"insert into sp values (1)", {}},
        Case{u"exec sp", u"insert into sp default values", {}},
        Case{u"exec afd.dbo.sp 'a', ?;", u"insert into afd.sp values ('a', ?);", {u"afd"}},
        Case{u"  -- cabeçalho\r\nselect top (2) a from t; -- fim",
             u"  -- cabeçalho\r\nselect a from t limit 2; -- fim",
             {}},
        // Quoted text and comments stay as they are.
        Case{u"select 'a.dbo.b getdate()', \"x.dbo.y\", [z.dbo.w] /* q.dbo.r getdate() */ from t",
             u"select 'a.dbo.b getdate()', \"x.dbo.y\", [z.dbo.w] /* q.dbo.r getdate() */ from t",
             {}},
        Case{u"select 'it''s exec top 1' as a", u"select 'it''s exec top 1' as a", {}},
        // Look-alikes are no rewrite: SQLite reports what it cannot run.
        Case{u"select xgetdate(), dbo.getdate(), getdate from t",
             u"select xgetdate(), dbo.getdate(), getdate from t",
             {}},
        Case{u"select * from srv.afd.dbo.t", u"select * from srv.afd.dbo.t", {}},
        Case{u"select top 10 percent a from t", u"select top 10 percent a from t", {}},
        Case{u"select * from (select top 1 a from t) x",
             u"select * from (select top 1 a from t) x",
             {}},
        Case{u"insert into t (a) select top from u", u"insert into t (a) select top from u", {}},
        Case{u"exec @r = sp 1", u"exec @r = sp 1", {}},
        // Bracketed names, as SQL Server needs them for names that start with a digit.
        Case{u"select count(*) from [2024afd].dbo.[tbafd_123] join afd.[dbo].[x]]y] on 1",
             u"select count(*) from [2024afd].[tbafd_123] join afd.[x]]y] on 1",
             {u"2024afd", u"afd"}},
        Case{u"update [a]]b].dbo.t set c = 1", u"update [a]]b].t set c = 1", {u"a]b"}}));

// The new file takes the main file's folder, with either separator kept, plus the name and .db. A
// bare file name has no folder, so the result is afd.db.
TEST(DialectFiles, AttachedDatabasesLiveBesideTheMainOne) {
  EXPECT_EQ(AttachedDatabaseFile(u"/w/demo/aplicacao.db", u"afd"), u"/w/demo/afd.db");
  EXPECT_EQ(AttachedDatabaseFile(u"C:\\dados\\aplicacao.db", u"afd"), u"C:\\dados\\afd.db");
  EXPECT_EQ(AttachedDatabaseFile(u"aplicacao.db", u"afd"), u"afd.db");
}

TEST(DialectFiles, AttachOpensAnExistingFileOnly) {
  EXPECT_EQ(Utf16ToUtf8(AttachStatement(u"/w/it's 100%?#/afd.db", u"afd")),
            "attach database 'file:///w/it''s 100%25%3f%23/afd.db?mode=rw' as \"afd\"");
  EXPECT_EQ(Utf16ToUtf8(AttachStatement(u"C:\\dados\\afd.db", u"afd")),
            "attach database 'file:///C:/dados/afd.db?mode=rw' as \"afd\"");
  EXPECT_EQ(Utf16ToUtf8(AttachStatement(u"afd.db", u"afd")),
            "attach database 'file:afd.db?mode=rw' as \"afd\"");
}

// Missing compares names without regard to case, so AFD matches Afd. main and temp, in any case,
// are never reported, so only outro is returned.
TEST(DialectFiles, OnlyUnattachedDatabasesAreAttached) {
  AttachedDatabases attached;
  attached.Add(u"Afd");
  EXPECT_EQ(attached.Missing({u"AFD", u"main", u"TEMP", u"outro"}),
            std::vector<std::u16string>{u"outro"});
}

}  // namespace
}  // namespace quelvar::db
