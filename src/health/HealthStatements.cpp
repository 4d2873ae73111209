#include "health/HealthStatements.h"

#include <algorithm>

#include "collect/InstrucoesAfd.h"
#include "external/database/EnsureTable.h"

namespace quelvar::health {

std::u16string TabelaSaude(std::u16string_view banco_afd) {
  // Bracketed like every AFD table, so a database name such as 2024afd works.
  return collect::TabelaNoBancoAfd(banco_afd, u"tbsauderep");
}

Linhas TextoProvaTabelaSaude(std::u16string_view banco_afd) {
  return db::TableProbe(TabelaSaude(banco_afd));
}

Linhas TextoCriaTabelaSaude(std::u16string_view banco_afd) {
  return {
      u"create table " + TabelaSaude(banco_afd) + u" (",
      u"  idrep nvarchar(50) not null primary key,",
      u"  descricao nvarchar(100) null,",
      u"  dhultimatentativa datetime null,",
      u"  dhultimosucesso datetime null,",
      u"  falhasseguidas int not null default 0,",
      u"  ultimafalha nvarchar(1000) null,",
      u"  registrosultimapassagem int not null default 0,",
      u"  registroshoje int not null default 0,",
      u"  diaregistros char(10) null,",
      u"  maiornsr bigint not null default 0,",
      u"  aguardando int not null default 0,",
      u"  perdidos int not null default 0,",
      u"  duracaoms int not null default 0",
      u")",
  };
}

const std::vector<ColunaSaude>& ColunasAcrescentadasSaude() {
  static const std::vector<ColunaSaude> colunas = {
      // Start of the current run of failed turns; null while the clock answers.
      {u"dhiniciofalhas", u"datetime null"},
  };
  return colunas;
}

db::SchemaFamily EsquemaSaude(std::u16string_view banco_afd) {
  db::SchemaFamily familia{.name = u"tbsauderep", .steps = {}};
  // A site that ran a release before versions were kept has the table, and
  // perhaps some of the columns, already: each step looks first.
  familia.steps.push_back({.version = 1,
                           .applied_probe = TextoProvaTabelaSaude(banco_afd),
                           .statements = {TextoCriaTabelaSaude(banco_afd)}});
  for (const auto& coluna : ColunasAcrescentadasSaude()) {
    familia.steps.push_back({.version = familia.Latest() + 1,
                             .applied_probe = TextoProvaColunaSaude(banco_afd, coluna),
                             .statements = {TextoAcrescentaColunaSaude(banco_afd, coluna)}});
  }
  return familia;
}

Linhas TextoProvaColunaSaude(std::u16string_view banco_afd, const ColunaSaude& coluna) {
  return {u"select " + coluna.nome + u" from " + TabelaSaude(banco_afd) + u" where 1 = 0"};
}

Linhas TextoAcrescentaColunaSaude(std::u16string_view banco_afd, const ColunaSaude& coluna) {
  // "add" without "column": SQL Server does not take the word, SQLite does
  // not need it. A nullable column without default is added in place on both.
  return {u"alter table " + TabelaSaude(banco_afd) + u" add " + coluna.nome + u" " +
          coluna.definicao};
}

Linhas TextoInsereSaude(std::u16string_view banco_afd) {
  return {
      u"insert into " + TabelaSaude(banco_afd) + u" (idrep, descricao)",
      u"select :idrep, :descricao",
      u"where not exists (select 1 from " + TabelaSaude(banco_afd) + u" where idrep = :idrep)",
  };
}

Linhas TextoGravaSaude(std::u16string_view banco_afd) {
  // Empty times are no time: a clock that never succeeded has none.
  return {
      u"update " + TabelaSaude(banco_afd) + u" set",
      u"  descricao = :descricao,",
      u"  dhultimatentativa = nullif(:tentativa, ''),",
      u"  dhultimosucesso = nullif(:sucesso, ''),",
      u"  falhasseguidas = :falhas,",
      u"  ultimafalha = nullif(:falha, ''),",
      u"  dhiniciofalhas = nullif(:iniciofalhas, ''),",
      u"  registrosultimapassagem = :registros,",
      u"  registroshoje = :hoje,",
      u"  diaregistros = nullif(:dia, ''),",
      u"  maiornsr = :maiornsr,",
      u"  aguardando = :aguardando,",
      u"  perdidos = :perdidos,",
      u"  duracaoms = :duracaoms",
      u"where idrep = :idrep",
  };
}

namespace {

std::u16string Colunas(const std::vector<std::u16string>& ausentes) {
  std::u16string texto =
      u"select idrep, descricao, dhultimatentativa, dhultimosucesso, falhasseguidas, ultimafalha, "
      u"registrosultimapassagem, registroshoje, diaregistros, maiornsr, aguardando, perdidos, "
      u"duracaoms";
  for (const auto& coluna : ColunasAcrescentadasSaude()) {
    const bool ausente = std::find(ausentes.begin(), ausentes.end(), coluna.nome) != ausentes.end();
    texto += (ausente ? u", null as " : u", ") + coluna.nome;
  }
  return texto;
}

}  // namespace

Linhas TextoLeSaude(std::u16string_view banco_afd, const std::vector<std::u16string>& ausentes) {
  return {Colunas(ausentes), u"from " + TabelaSaude(banco_afd), u"order by idrep"};
}

Linhas TextoLeSaudeRelogio(std::u16string_view banco_afd,
                           const std::vector<std::u16string>& ausentes) {
  return {Colunas(ausentes), u"from " + TabelaSaude(banco_afd), u"where idrep = :idrep"};
}

}  // namespace quelvar::health
