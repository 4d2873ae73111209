/*
 * Writes the clock-list statement that both the pass and the status reading open, so both walk the
 * same rows.
 */
#include "host/ListaRelogios.h"

namespace quelvar::host {

void EscreveListaRelogios(db::Query& query) {
  // Closed before the text is replaced, so a query left open can take the new statement.
  query.Close();
  query.SQL.Clear();
  query.SQL.Add(u"select idempresa, idunidade, idrep, descricao, ip, portaip");
  query.SQL.Add(u"from tbrep ");
  query.SQL.Add(u"where ");
  query.SQL.Add(u"   modeloequipamento = 'QUELVAR671' and ");
  query.SQL.Add(u"   ativo = 'S' and ");
  query.SQL.Add(u"   comunicalocal = 'N'");
}

}  // namespace quelvar::host
