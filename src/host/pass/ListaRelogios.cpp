/*
 * Builds the clock-list statement, reads one row into a ClockRow, and finds a single clock by
 * scanning that same list, so lookups see exactly the rows the list yields.
 */
#include "host/pass/ListaRelogios.h"

namespace quelvar::host {

void EscreveListaRelogios(db::Query& query) {
  // Closed before the SQL is replaced, so a query left open by an earlier use can be rewritten.
  query.Close();
  query.SQL.Clear();
  query.SQL.Add(u"select idempresa, idunidade, idrep, descricao, ip, portaip");
  query.SQL.Add(u"from tbrep ");
  query.SQL.Add(u"where ");
  query.SQL.Add(u"   modeloequipamento = 'QUELVAR671' and ");
  query.SQL.Add(u"   ativo = 'S' and ");
  query.SQL.Add(u"   comunicalocal = 'N'");
}

collect::ClockRow LeRelogio(const db::Query& lista) {
  collect::ClockRow row;
  row.idempresa = static_cast<std::int32_t>(lista.FieldByName(u"idempresa").AsInteger());
  row.idunidade = static_cast<std::int32_t>(lista.FieldByName(u"idunidade").AsInteger());
  row.idrep = lista.FieldByName(u"idrep").AsString();
  row.descricao = lista.FieldByName(u"descricao").AsString();
  row.ip = lista.FieldByName(u"ip").AsString();
  // Integer fields are narrowed to 32 bits.
  row.portaip = static_cast<std::int32_t>(lista.FieldByName(u"portaip").AsInteger());
  return row;
}

namespace {

// Strips trailing spaces only; tabs and leading blanks stay.
std::u16string_view SemBrancosNoFim(std::u16string_view texto) {
  while (!texto.empty() && texto.back() == u' ') texto.remove_suffix(1);
  return texto;
}

}  // namespace

std::optional<collect::ClockRow> ProcuraRelogio(db::Connection& conexao,
                                                std::u16string_view idrep) {
  db::Query lista(conexao);
  EscreveListaRelogios(lista);
  lista.Open();
  for (; !lista.Eof(); lista.Next()) {
    collect::ClockRow row = LeRelogio(lista);
    // "REP01  " matches "REP01"; the first matching row is returned at once, so a duplicate id
    // further down is never read.
    if (SemBrancosNoFim(row.idrep) == SemBrancosNoFim(idrep)) return row;
  }
  return std::nullopt;
}

}  // namespace quelvar::host
