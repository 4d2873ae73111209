#include "collect/LivroColeta.h"

#include <limits>

#include "collect/InstrucoesAfd.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

// The words the motivo column holds; an outcome that no entry can have reads
// as a skip, which is what a later pass treats it as anyway.
std::u16string TextoMotivo(DestinoRegistro motivo) {
  switch (motivo) {
    case DestinoRegistro::Recusado:
      return u"recusado";
    case DestinoRegistro::NaoGravado:
      return u"naogravado";
    default:
      return u"ignorado";
  }
}

DestinoRegistro MotivoDe(std::u16string_view texto) {
  if (texto == u"recusado") return DestinoRegistro::Recusado;
  if (texto == u"naogravado") return DestinoRegistro::NaoGravado;
  return DestinoRegistro::Ignorado;
}

std::u16string Tabela(std::u16string_view banco_afd) {
  return TabelaNoBancoAfd(banco_afd, u"tbcoletapendente");
}

}  // namespace

LivroColeta::LivroColeta(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep)
    : conexao_(conexao), tabela_(Tabela(banco_afd)), idrep_(std::move(idrep)) {}

void LivroColeta::Garante() {
  db::EnsureTable(conexao_, {u"select count(*) as quantos from " + tabela_ + u" where 1 = 0"},
                  {
                      u"CREATE TABLE " + tabela_ + u"(",
                      u"  idrep varchar(20) NOT NULL,",
                      u"  nsr int NOT NULL,",
                      u"  motivo varchar(12) NOT NULL,",
                      // A refused line is kept whole, whatever its length.
                      u"  linha ntext NULL,",
                      u"  tentativas int NOT NULL,",
                      u"  perdido char(1) NOT NULL,",
                      u"  datahora datetime,",
                      u"PRIMARY KEY (idrep, nsr))",
                  });
}

std::int32_t LivroColeta::MaiorNsr() {
  db::Query q(conexao_);
  q.SQL.Add(u"select coalesce(max(nsr), 0) as maximo from " + tabela_ + u" where idrep = :idrep");
  q.ParamText(u"idrep", idrep_);
  q.Open();
  return static_cast<std::int32_t>(q.FieldByName(u"maximo").AsInteger());
}

void LivroColeta::Registra(std::int32_t nsr, DestinoRegistro motivo, std::u16string_view linha) {
  db::Query q(conexao_);
  q.SQL.Add(u"insert into " + tabela_ +
            u" (idrep, nsr, motivo, linha, tentativas, perdido, datahora)");
  q.SQL.Add(u"select :idrep, :nsr, :motivo, :linha, 0, 'N', getdate()");
  q.SQL.Add(u"where not exists (select 1 from " + tabela_ +
            u" where idrep = :idrep and nsr = :nsr)");
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ParamText(u"motivo", TextoMotivo(motivo));
  q.ParamText(u"linha", std::u16string(linha));
  q.ExecSQL();
}

std::vector<Pendencia> LivroColeta::Aguardando() {
  // No NSR is above the greatest one: the waiting entries alone.
  return ATentar(std::numeric_limits<std::int32_t>::max());
}

std::vector<Pendencia> LivroColeta::ATentar(std::int32_t maior_gravado) {
  db::Query q(conexao_);
  q.SQL.Add(u"select nsr, motivo, linha, tentativas, perdido from " + tabela_);
  q.SQL.Add(u"where idrep = :idrep and (perdido = 'N' or nsr > :maior) order by nsr");
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"maior", maior_gravado);
  q.Open();
  std::vector<Pendencia> pendencias;
  for (; !q.Eof(); q.Next()) {
    pendencias.push_back(
        {.nsr = static_cast<std::int32_t>(q.FieldByName(u"nsr").AsInteger()),
         .motivo = MotivoDe(q.FieldByName(u"motivo").AsString()),
         .linha = q.FieldByName(u"linha").AsString(),
         .tentativas = static_cast<std::int32_t>(q.FieldByName(u"tentativas").AsInteger()),
         .perdido = q.FieldByName(u"perdido").AsString() == u"S"});
  }
  return pendencias;
}

void LivroColeta::DescartaAPartirDe(std::int32_t nsr) {
  db::Query q(conexao_);
  q.SQL.Add(u"delete from " + tabela_ + u" where idrep = :idrep and nsr >= :nsr");
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ExecSQL();
}

void LivroColeta::Resolve(std::int32_t nsr) {
  db::Query q(conexao_);
  q.SQL.Add(u"delete from " + tabela_ + u" where idrep = :idrep and nsr = :nsr");
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ExecSQL();
}

bool LivroColeta::ContaTentativa(std::int32_t nsr, DestinoRegistro motivo,
                                 std::u16string_view linha) {
  db::Query leitura(conexao_);
  leitura.SQL.Add(u"select tentativas from " + tabela_ + u" where idrep = :idrep and nsr = :nsr");
  leitura.ParamText(u"idrep", idrep_);
  leitura.ParamInteger(u"nsr", nsr);
  leitura.Open();
  if (leitura.Eof()) return false;
  const auto tentativas =
      static_cast<std::int32_t>(leitura.FieldByName(u"tentativas").AsInteger()) + 1;
  leitura.Close();
  const bool perdido = TentativasEsgotadas(tentativas);

  db::Query q(conexao_);
  q.SQL.Add(u"update " + tabela_ + u" set tentativas = :tentativas, perdido = :perdido,");
  q.SQL.Add(u"  motivo = :motivo, linha = :linha, datahora = getdate()");
  q.SQL.Add(u"where idrep = :idrep and nsr = :nsr");
  q.ParamInteger(u"tentativas", tentativas);
  q.ParamText(u"perdido", perdido ? u"S" : u"N");
  q.ParamText(u"motivo", TextoMotivo(motivo));
  q.ParamText(u"linha", std::u16string(linha));
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ExecSQL();
  return perdido;
}

ContagemPendencias LivroColeta::Contagem() {
  db::Query q(conexao_);
  q.SQL.Add(u"select");
  q.SQL.Add(u"  coalesce(sum(case when perdido = 'N' then 1 else 0 end), 0) as aguardando,");
  q.SQL.Add(u"  coalesce(sum(case when perdido = 'S' then 1 else 0 end), 0) as perdidos");
  q.SQL.Add(u"from " + tabela_ + u" where idrep = :idrep");
  q.ParamText(u"idrep", idrep_);
  q.Open();
  return {q.FieldByName(u"aguardando").AsInteger(), q.FieldByName(u"perdidos").AsInteger()};
}

ContagemPendencias ContaPendencias(db::Connection& conexao, std::u16string_view banco_afd,
                                   std::u16string_view idrep) {
  LivroColeta livro(conexao, std::u16string(banco_afd), std::u16string(idrep));
  livro.Garante();
  return livro.Contagem();
}

}  // namespace quelvar::collect
