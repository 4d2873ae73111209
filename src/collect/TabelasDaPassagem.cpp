/*
 * Checks each clock of the pass for its AFD table and creates the missing ones together in one
 * transaction on the pass's connection. One existence query per distinct safe id decides what is
 * missing, and the transaction only starts when something is. Any exception, in the lookups or in
 * the creation, leads to a rollback and is reported through the log callback rather than passed on
 * to the caller.
 */
#include "collect/TabelasDaPassagem.h"

#include <algorithm>
#include <exception>

#include "collect/IdentificadorSeguro.h"
#include "collect/InstrucoesAfd.h"
#include "common/Utf.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

bool Existe(db::Connection& conexao, std::u16string_view dbms, std::u16string_view banco_afd,
            std::u16string_view idrep) {
  db::Query q(conexao);
  q.SQL.AddLines(TextoExisteTabelaAfd(dbms, banco_afd, idrep));
  q.Open();
  return q.FieldByName(u"n").AsInteger() > 0;
}

}  // namespace

void CriaTabelasDaPassagem(db::Connection& conexao, std::u16string_view banco_afd,
                           const std::vector<ClockRow>& relogios,
                           const std::function<void(std::u16string_view)>& log) {
  // An unsafe database name leaves every table to the turns, with nothing logged here.
  if (!IdentificadorSeguro(banco_afd)) return;
  try {
    const std::u16string dbms = conexao.Current().DbmsDescription();
    std::vector<std::u16string> faltando;
    for (const ClockRow& row : relogios) {
      if (!IdentificadorSeguro(row.idrep)) continue;
      // An id listed twice is looked up and created only once.
      if (std::find(faltando.begin(), faltando.end(), row.idrep) != faltando.end()) continue;
      if (!Existe(conexao, dbms, banco_afd, row.idrep)) faltando.push_back(row.idrep);
    }
    // With every table present no transaction is opened at all.
    if (faltando.empty()) return;
    conexao.StartTransaction();
    for (const std::u16string& idrep : faltando) {
      log(u"Criando tabela " + NomeTabelaAfd(banco_afd, idrep));
      db::Query cria(conexao);
      for (const auto& linha : TextoCriaTabelaAfd(TabelaAfd(banco_afd, idrep))) {
        cria.SQL.Add(linha);
      }
      cria.ExecSQL();
    }
    conexao.Commit();
  } catch (const std::exception& e) {
    conexao.Rollback();
    log(u"Falha ao criar as tabelas AFD da passagem: " + MessageOf(e));
  }
}

}  // namespace quelvar::collect
