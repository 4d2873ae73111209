#include "collect/InstrucoesAfd.h"

namespace quelvar::collect {

std::u16string TabelaAfd(std::u16string_view banco_afd, std::u16string_view idrep) {
  return std::u16string(banco_afd) + u".dbo.tbafd_" + std::u16string(idrep);
}

Linhas TextoMaiorNsr(std::u16string_view tabela) {
  return {u"select coalesce(max(nsr),0) as maximo from " + std::u16string(tabela)};
}

Linhas TextoCriaTabelaAfd(std::u16string_view tabela) {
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
