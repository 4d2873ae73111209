#include "collect/EntregasAfd.h"

#include <exception>

#include "collect/InstrucoesAfd.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

constexpr std::u16string_view kTabela = u"tbcoletaentregue";

std::u16string Tabela() {
  return std::u16string(kTabela);
}

}  // namespace

EntregasAfd::EntregasAfd(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep)
    : conexao_(conexao),
      banco_afd_(std::move(banco_afd)),
      idrep_(std::move(idrep)),
      necessario_(!conexao.Current().CommitsDatabasesTogether()) {}

std::optional<std::u16string> EntregasAfd::Prepara() {
  if (!necessario_) return std::nullopt;
  db::EnsureTable(conexao_, {u"select count(*) as quantos from " + Tabela() + u" where 1 = 0"},
                  {
                      u"CREATE TABLE " + Tabela() + u"(",
                      u"  idrep varchar(20) NOT NULL,",
                      u"  linha varchar(500) NOT NULL,",
                      u"  datahora datetime,",
                      u"PRIMARY KEY (idrep))",
                  });
  db::Query cria(conexao_);
  cria.SQL.Add(u"insert into " + Tabela() + u" (idrep, linha, datahora)");
  cria.SQL.Add(u"select :idrep, '', getdate()");
  cria.SQL.Add(u"where not exists (select 1 from " + Tabela() + u" where idrep = :idrep)");
  cria.ParamText(u"idrep", idrep_);
  cria.ExecSQL();

  // The last record handed over, if its AFD row is not there. A table that
  // cannot be read now fails the insert that follows, with its own words.
  const std::u16string afd = TabelaAfd(banco_afd_, idrep_);
  std::u16string linha;
  try {
    db::Query ultima(conexao_);
    ultima.SQL.Add(u"select linha from " + Tabela() + u" where idrep = :idrep and linha <> ''");
    ultima.SQL.Add(u"and substring(linha, 1, 9) not in (select nsr from " + afd + u")");
    ultima.ParamText(u"idrep", idrep_);
    ultima.Open();
    if (ultima.Eof()) return std::nullopt;
    linha = ultima.FieldByName(u"linha").AsString();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  conexao_.StartTransaction();
  try {
    db::Query insere(conexao_);
    for (const auto& texto : TextoInsereAfd(afd)) insere.SQL.Add(texto);
    insere.ParamText(u"pimportado", u"N");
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
  q.SQL.Add(u"update " + Tabela() + u" set linha = :linha, datahora = getdate()");
  q.SQL.Add(u"where idrep = :idrep");
  q.ParamText(u"linha", std::u16string(linha));
  q.ParamText(u"idrep", idrep_);
  q.ExecSQL();
}

void EntregasAfd::Esquece() {
  if (!necessario_) return;
  db::Query q(conexao_);
  q.SQL.Add(u"update " + Tabela() + u" set linha = '', datahora = getdate() where idrep = :idrep");
  q.ParamText(u"idrep", idrep_);
  q.ExecSQL();
}

}  // namespace quelvar::collect
