/*
 * Builds the statement texts and the schema family for tbcoletaentregue, which holds one hand-over
 * row per clock keyed by idrep. A row is first inserted with an empty linha, which stands for no
 * mark, is later set to a record line and is then cleared back to empty.
 */
#include "collect/InstrucoesEntregas.h"

#include "external/database/EnsureTable.h"

namespace quelvar::collect {

std::u16string TabelaEntregas() {
  return u"tbcoletaentregue";
}

// A single step. Its probe lets the upgrade recognise a table that exists without a recorded
// version.
db::SchemaFamily EsquemaEntregas() {
  return {
      .name = u"tbcoletaentregue",
      .steps =
          {
              {.version = 1,
               .applied_probe = TextoProvaEntregas(),
               .statements = {TextoCriaEntregas()}},
          },
  };
}

Linhas TextoCriaEntregas() {
  return {
      u"CREATE TABLE " + TabelaEntregas() + u"(",
      u"  idrep varchar(20) NOT NULL,",
      u"  linha varchar(500) NOT NULL,",
      u"  datahora datetime,",
      u"PRIMARY KEY (idrep))",
  };
}

Linhas TextoProvaEntregas() {
  return db::TableProbe(TabelaEntregas());
}

Linhas TextoInsereEntrega() {
  return {
      u"insert into " + TabelaEntregas() + u" (idrep, linha, datahora)",
      u"select :idrep, '', getdate()",
      u"where not exists (select 1 from " + TabelaEntregas() + u" where idrep = :idrep)",
  };
}

Linhas TextoEntregaSemLinha(std::u16string_view tabela_afd) {
  // The first nine characters of the mark are its NSR. The mark is returned only while no row of
  // the AFD table holds that NSR.
  return {
      u"select linha from " + TabelaEntregas() + u" where idrep = :idrep and linha <> ''",
      u"and substring(linha, 1, 9) not in (select nsr from " + std::u16string(tabela_afd) + u")",
  };
}

Linhas TextoMarcaEntrega() {
  return {
      u"update " + TabelaEntregas() + u" set linha = :linha, datahora = getdate()",
      u"where idrep = :idrep",
  };
}

Linhas TextoEsqueceEntrega() {
  return {u"update " + TabelaEntregas() +
          u" set linha = '', datahora = getdate() where idrep = :idrep"};
}

}  // namespace quelvar::collect
