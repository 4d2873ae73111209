/*
 * Builds the statement texts for a clock's AFD table and for its status row in tbrep, each as
 * Linhas with one element per line of text. Table and database names are spliced into the text,
 * while values are left as named parameters for the caller to bind. The AFD table is tbafd_
 * followed by the clock id, spelt bracketed and three-part for statements, or plain for the
 * activity log.
 */
#include "collect/InstrucoesAfd.h"

namespace quelvar::collect {

namespace {

// Example: idrep u"R01" gives u"tbafd_R01". Every name below is derived from here.
std::u16string NomeTabela(std::u16string_view idrep) {
  return u"tbafd_" + std::u16string(idrep);
}

}  // namespace

std::u16string TabelaNoBancoAfd(std::u16string_view banco_afd, std::u16string_view tabela) {
  // Example: banco_afd u"afd" and tabela u"tbafd_R01" give u"[afd].dbo.[tbafd_R01]".
  return u"[" + std::u16string(banco_afd) + u"].dbo.[" + std::u16string(tabela) + u"]";
}

std::u16string TabelaAfd(std::u16string_view banco_afd, std::u16string_view idrep) {
  return TabelaNoBancoAfd(banco_afd, NomeTabela(idrep));
}

std::u16string NomeTabelaAfd(std::u16string_view banco_afd, std::u16string_view idrep) {
  // Example: u"afd.dbo.tbafd_R01", the same table as TabelaAfd without brackets.
  return std::u16string(banco_afd) + u".dbo." + NomeTabela(idrep);
}

Linhas TextoExisteTabelaAfd(std::u16string_view dbms, std::u16string_view banco_afd,
                            std::u16string_view idrep) {
  // The name is a literal: it passed IdentificadorSeguro, so it holds no quote.
  const std::u16string banco = u"[" + std::u16string(banco_afd) + u"]";
  // Quoted as a text value, because it is compared with the catalogue's name column.
  const std::u16string nome = u"'" + NomeTabela(idrep) + u"'";
  // A prefix match on the DBMS description; every other description falls through to sysobjects.
  if (dbms.starts_with(u"SQLite")) {
    // SQLite matches table names without regard to case.
    return {u"select count(*) as n from " + banco +
            u".dbo.sqlite_master where type = 'table' and lower(name) = lower(" + nome + u")"};
  }
  // xtype 'U' counts user tables only, so a view of the same name does not count.
  return {u"select count(*) as n from " + banco + u".dbo.sysobjects where xtype = 'U' and name = " +
          nome};
}

Linhas TextoMaiorNsr(std::u16string_view tabela) {
  // coalesce turns the null max of an empty table into 0, so maximo always reads as an integer.
  return {u"select coalesce(max(nsr),0) as maximo from " + std::u16string(tabela)};
}

Linhas TextoCriaTabelaAfd(std::u16string_view tabela) {
  // nsr is the primary key, so a second insert of the same NSR fails.
  return {
      u"CREATE TABLE " + std::u16string(tabela) + u"(",
      u"  nsr varchar(9) NOT NULL,",
      u"  tiporeg varchar(1) NOT NULL,",
      u"  conteudo varchar(500) NOT NULL,",
      u"  importado char(1) NOT NULL,",
      u"  datahorainclusao datetime,",
      u"PRIMARY KEY (nsr))",
  };
}

Linhas TextoInsereAfd(std::u16string_view tabela) {
  return {
      u"insert into " + std::u16string(tabela) +
          u" (nsr, tiporeg, conteudo, importado, datahorainclusao) values ",
      u"(:pnsr, :ptiporeg, :pconteudo, :pimportado, getdate()) ",
  };
}

Linhas TextoContaNsr(std::u16string_view tabela) {
  // With nsr the key, quantos is 0 or 1.
  return {u"select count(*) as quantos from " + std::u16string(tabela) + u" where nsr = :pnsr"};
}

Linhas TextoImportaAfd() {
  return {u"exec spImportaAfd :plinha, :prep, :pidempresa, :pidunidade"};
}

Linhas TextoAtualizaStatus() {
  return {
      u"update tbrep set dhultimostatus = getdate(), ultimostatus = :pstatus",
      u"where idrep = :pidrep",
  };
}

}  // namespace quelvar::collect
