#include "collect/EntregasAfd.h"

#include <exception>

#include "collect/InstrucoesAfd.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

constexpr std::u16string_view kTabela = u"tbcoletaentregue";

}  // namespace

EntregasAfd::EntregasAfd(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep)
    : conexao_(conexao),
      banco_afd_(std::move(banco_afd)),
      idrep_(std::move(idrep)),
      necessario_(!conexao.Current().CommitsDatabasesTogether()) {}

void EntregasAfd::Prepara() {
  sem_linha_.clear();
  if (!necessario_) return;
  const std::u16string tabela(kTabela);
  db::EnsureTable(conexao_, {u"select count(*) as quantos from " + tabela + u" where 1 = 0"},
                  {
                      u"CREATE TABLE " + tabela + u"(",
                      u"  idrep varchar(20) NOT NULL,",
                      u"  nsr varchar(9) NOT NULL,",
                      u"  datahora datetime,",
                      u"PRIMARY KEY (idrep, nsr))",
                  });
  // A table that cannot be read now fails the insert that follows, with its
  // own words; until then a mark of a stored record does no harm.
  try {
    Esquece();
  } catch (const std::exception&) {
  }

  db::Query restantes(conexao_);
  restantes.SQL.Add(u"select nsr from " + tabela + u" where idrep = :idrep");
  restantes.ParamVarchar(u"idrep", idrep_);
  restantes.Open();
  for (; !restantes.Eof(); restantes.Next()) {
    sem_linha_.insert(restantes.FieldByName(u"nsr").AsString());
  }
}

void EntregasAfd::Esquece() {
  if (!necessario_) return;
  db::Query limpa(conexao_);
  limpa.SQL.Add(u"delete from " + std::u16string(kTabela) + u" where idrep = :idrep");
  limpa.SQL.Add(u"and nsr in (select nsr from " + TabelaAfd(banco_afd_, idrep_) + u")");
  limpa.ParamVarchar(u"idrep", idrep_);
  limpa.ExecSQL();
}

bool EntregasAfd::JaEntregue(std::u16string_view nsr) const {
  return sem_linha_.find(nsr) != sem_linha_.end();
}

void EntregasAfd::Marca(std::u16string_view nsr) {
  if (!necessario_) return;
  const std::u16string tabela(kTabela);
  db::Query q(conexao_);
  q.SQL.Add(u"insert into " + tabela + u" (idrep, nsr, datahora)");
  q.SQL.Add(u"select :idrep, :nsr, getdate()");
  q.SQL.Add(u"where not exists (select 1 from " + tabela +
            u" where idrep = :idrep and nsr = :nsr)");
  q.ParamVarchar(u"idrep", idrep_);
  q.ParamVarchar(u"nsr", std::u16string(nsr));
  q.ExecSQL();
}

}  // namespace quelvar::collect
