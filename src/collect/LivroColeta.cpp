/*
 * Reads and writes one clock's entries in the collection ledger, using the texts of
 * InstrucoesLivroColeta. Each method opens its own Query on the shared connection and binds the
 * clock id the object was built with. Garante has to run first on a database that may lack the
 * table, and ContaPendencias does so for a one-off count. The motivo column holds outcomes as
 * words, translated both ways by the helpers below, and perdido holds 'S' or 'N'.
 */
#include "collect/LivroColeta.h"

#include <limits>

#include "collect/EsquemaAfd.h"
#include "collect/InstrucoesLivroColeta.h"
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

// An unknown or empty word reads back as Ignorado, matching TextoMotivo's default.
DestinoRegistro MotivoDe(std::u16string_view texto) {
  if (texto == u"recusado") return DestinoRegistro::Recusado;
  if (texto == u"naogravado") return DestinoRegistro::NaoGravado;
  return DestinoRegistro::Ignorado;
}

}  // namespace

// tabela_ is built from the member banco_afd_, declared before it, because the parameter banco_afd
// has already been moved from.
LivroColeta::LivroColeta(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep)
    : conexao_(conexao),
      banco_afd_(std::move(banco_afd)),
      tabela_(TabelaLivroColeta(banco_afd_)),
      idrep_(std::move(idrep)) {}

void LivroColeta::Garante() {
  AtualizaEsquema(conexao_, banco_afd_, EsquemaLivroColeta(banco_afd_));
}

std::int32_t LivroColeta::MaiorNsr() {
  db::Query q(conexao_);
  q.SQL.AddLines(TextoMaiorNsrLivro(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.Open();
  // maximo is present even with no entries, since coalesce gives 0.
  return static_cast<std::int32_t>(q.FieldByName(u"maximo").AsInteger());
}

void LivroColeta::Registra(std::int32_t nsr, DestinoRegistro motivo, std::u16string_view linha) {
  db::Query q(conexao_);
  q.SQL.AddLines(TextoRegistraPendencia(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ParamText(u"motivo", TextoMotivo(motivo));
  // The default empty view stores an empty linha, as for a skip.
  q.ParamText(u"linha", std::u16string(linha));
  q.ExecSQL();
}

std::vector<Pendencia> LivroColeta::Aguardando() {
  // No NSR is above the greatest one: the waiting entries alone.
  return ATentar(std::numeric_limits<std::int32_t>::max());
}

std::vector<Pendencia> LivroColeta::ATentar(std::int32_t maior_gravado) {
  db::Query q(conexao_);
  q.SQL.AddLines(TextoATentar(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"maior", maior_gravado);
  q.Open();
  std::vector<Pendencia> pendencias;
  // Rows arrive ordered by NSR, so the vector is ascending. perdido is true only for the exact
  // text "S".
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
  q.SQL.AddLines(TextoDescartaAPartirDe(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ExecSQL();
}

void LivroColeta::Resolve(std::int32_t nsr) {
  db::Query q(conexao_);
  q.SQL.AddLines(TextoResolvePendencia(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.ParamInteger(u"nsr", nsr);
  q.ExecSQL();
}

bool LivroColeta::ContaTentativa(std::int32_t nsr, DestinoRegistro motivo,
                                 std::u16string_view linha) {
  db::Query leitura(conexao_);
  leitura.SQL.AddLines(TextoLeTentativas(tabela_));
  leitura.ParamText(u"idrep", idrep_);
  leitura.ParamInteger(u"nsr", nsr);
  leitura.Open();
  // An NSR with no entry: nothing is written, and the result is false.
  if (leitura.Eof()) return false;
  const auto tentativas =
      static_cast<std::int32_t>(leitura.FieldByName(u"tentativas").AsInteger()) + 1;
  leitura.Close();
  const bool perdido = TentativasEsgotadas(tentativas);

  db::Query q(conexao_);
  q.SQL.AddLines(TextoContaTentativa(tabela_));
  q.ParamInteger(u"tentativas", tentativas);
  // motivo and linha are overwritten with this try's outcome, so the entry holds the latest one.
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
  q.SQL.AddLines(TextoContagemLivro(tabela_));
  q.ParamText(u"idrep", idrep_);
  q.Open();
  // The aggregate returns one row even for a clock with no entries, so both fields are always
  // present.
  return {q.FieldByName(u"aguardando").AsInteger(), q.FieldByName(u"perdidos").AsInteger()};
}

ContagemPendencias ContaPendencias(db::Connection& conexao, std::u16string_view banco_afd,
                                   std::u16string_view idrep) {
  LivroColeta livro(conexao, std::u16string(banco_afd), std::u16string(idrep));
  // Runs before Contagem, so a missing ledger is created rather than left for the count to fail
  // on.
  livro.Garante();
  return livro.Contagem();
}

}  // namespace quelvar::collect
