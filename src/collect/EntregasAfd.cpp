/*
 * Keeps the per-clock hand-over mark in the application database. Prepara makes the table and the
 * clock's row, and restores an AFD row that a killed run left missing. Marca records a line inside
 * the import's transaction, and Esquece clears it after the turn. Every method does nothing when
 * the connection commits both databases together.
 */
#include "collect/EntregasAfd.h"

#include <exception>

#include "collect/EsquemaAfd.h"
#include "collect/InstrucoesAfd.h"
#include "collect/InstrucoesEntregas.h"
#include "external/database/Query.h"

namespace quelvar::collect {

EntregasAfd::EntregasAfd(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep)
    : conexao_(conexao),
      banco_afd_(std::move(banco_afd)),
      idrep_(std::move(idrep)),
      necessario_(!conexao.Current().CommitsDatabasesTogether()) {}

std::optional<std::u16string> EntregasAfd::Prepara() {
  if (!necessario_) return std::nullopt;
  AtualizaEsquema(conexao_, banco_afd_, EsquemaEntregas());
  db::Query cria(conexao_);
  cria.SQL.AddLines(TextoInsereEntrega());
  cria.ParamText(u"idrep", idrep_);
  cria.ExecSQL();

  // The last record handed over, if its AFD row is not there. A table that
  // cannot be read now fails the insert that follows, with its own words.
  const std::u16string afd = TabelaAfd(banco_afd_, idrep_);
  std::u16string linha;
  try {
    db::Query ultima(conexao_);
    ultima.SQL.AddLines(TextoEntregaSemLinha(afd));
    ultima.ParamText(u"idrep", idrep_);
    ultima.Open();
    if (ultima.Eof()) return std::nullopt;
    linha = ultima.FieldByName(u"linha").AsString();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Restoring runs in a transaction of its own, so the row is stored whole or not at all; a
  // failure rolls back and rethrows the database's error.
  conexao_.StartTransaction();
  try {
    db::Query insere(conexao_);
    insere.SQL.AddLines(TextoInsereAfd(afd));
    insere.ParamText(u"pimportado", u"N");
    // The line is split as ImportaAfd's Insere splits it: the first nine characters are the NSR
    // and index 9 is the record type.
    insere.ParamVarchar(u"pnsr", linha.substr(0, 9));
    insere.ParamText(u"ptiporeg", linha.substr(9, 1));
    insere.ParamText(u"pconteudo", linha);
    insere.ExecSQL();
    conexao_.Commit();
  } catch (...) {
    conexao_.Rollback();
    throw;
  }
  return linha.substr(0, 9);
}

void EntregasAfd::Marca(std::u16string_view linha) {
  if (!necessario_) return;
  db::Query q(conexao_);
  q.SQL.AddLines(TextoMarcaEntrega());
  q.ParamText(u"linha", std::u16string(linha));
  q.ParamText(u"idrep", idrep_);
  q.ExecSQL();
}

void EntregasAfd::Esquece() {
  if (!necessario_) return;
  db::Query q(conexao_);
  q.SQL.AddLines(TextoEsqueceEntrega());
  q.ParamText(u"idrep", idrep_);
  q.ExecSQL();
}

}  // namespace quelvar::collect
