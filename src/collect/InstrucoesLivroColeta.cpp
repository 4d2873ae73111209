/*
 * Builds the statement texts and the schema family of the collection ledger tbcoletapendente, a
 * single AFD-database table keyed by clock id and NSR. Every text except creation and probe
 * filters on :idrep, so each caller sees only one clock's entries. perdido holds 'N' for an entry
 * still retried and 'S' for one given up.
 */
#include "collect/InstrucoesLivroColeta.h"

#include "external/database/EnsureTable.h"

namespace quelvar::collect {
namespace {

// Passes the name through unchanged, since callers hand in the bracketed three-part name from
// TabelaLivroColeta.
std::u16string Nome(std::u16string_view tabela) {
  return std::u16string(tabela);
}

}  // namespace

std::u16string TabelaLivroColeta(std::u16string_view banco_afd) {
  // Example: banco_afd u"afd" gives u"[afd].dbo.[tbcoletapendente]".
  return TabelaNoBancoAfd(banco_afd, u"tbcoletapendente");
}

db::SchemaFamily EsquemaLivroColeta(std::u16string_view banco_afd) {
  // The family is named by the bare table name, while its probe and creation use the bracketed
  // three-part name.
  const std::u16string tabela = TabelaLivroColeta(banco_afd);
  return {
      .name = u"tbcoletapendente",
      .steps =
          {
              // A site that ran a release before versions were kept has the
              // table already, rows and all.
              {.version = 1,
               .applied_probe = TextoProvaLivroColeta(tabela),
               .statements = {TextoCriaLivroColeta(tabela)}},
          },
  };
}

Linhas TextoCriaLivroColeta(std::u16string_view tabela) {
  // nsr is an int here, unlike the AFD table's varchar(9) nsr.
  return {
      u"CREATE TABLE " + Nome(tabela) + u"(",
      u"  idrep varchar(20) NOT NULL,",
      u"  nsr int NOT NULL,",
      u"  motivo varchar(12) NOT NULL,",
      // A refused line is kept whole, whatever its length.
      u"  linha ntext NULL,",
      u"  tentativas int NOT NULL,",
      u"  perdido char(1) NOT NULL,",
      u"  datahora datetime,",
      u"PRIMARY KEY (idrep, nsr))",
  };
}

Linhas TextoProvaLivroColeta(std::u16string_view tabela) {
  return db::TableProbe(Nome(tabela));
}

Linhas TextoMaiorNsrLivro(std::u16string_view tabela) {
  return {u"select coalesce(max(nsr), 0) as maximo from " + Nome(tabela) +
          u" where idrep = :idrep"};
}

// The insert-select with not-exists keeps the first entry of an NSR, with its motivo, line and
// tries, and raises no key violation on a repeat.
Linhas TextoRegistraPendencia(std::u16string_view tabela) {
  return {
      u"insert into " + Nome(tabela) +
          u" (idrep, nsr, motivo, linha, tentativas, perdido, datahora)",
      u"select :idrep, :nsr, :motivo, :linha, 0, 'N', getdate()",
      u"where not exists (select 1 from " + Nome(tabela) + u" where idrep = :idrep and nsr = :nsr)",
  };
}

// Example: with :maior 120, a lost entry at 118 is left out and one at 125 is returned. Waiting
// entries are returned whatever their NSR.
Linhas TextoATentar(std::u16string_view tabela) {
  return {
      u"select nsr, motivo, linha, tentativas, perdido from " + Nome(tabela),
      u"where idrep = :idrep and (perdido = 'N' or nsr > :maior) order by nsr",
  };
}

Linhas TextoDescartaAPartirDe(std::u16string_view tabela) {
  // Removes this NSR and every higher entry of the clock, waiting and lost alike.
  return {u"delete from " + Nome(tabela) + u" where idrep = :idrep and nsr >= :nsr"};
}

Linhas TextoResolvePendencia(std::u16string_view tabela) {
  return {u"delete from " + Nome(tabela) + u" where idrep = :idrep and nsr = :nsr"};
}

Linhas TextoLeTentativas(std::u16string_view tabela) {
  return {u"select tentativas from " + Nome(tabela) + u" where idrep = :idrep and nsr = :nsr"};
}

// Writes the caller's count as it stands instead of incrementing in SQL, so the count must come
// from TextoLeTentativas first.
Linhas TextoContaTentativa(std::u16string_view tabela) {
  return {
      u"update " + Nome(tabela) + u" set tentativas = :tentativas, perdido = :perdido,",
      u"  motivo = :motivo, linha = :linha, datahora = getdate()",
      u"where idrep = :idrep and nsr = :nsr",
  };
}

// Each sum counts one state of perdido. coalesce gives 0 instead of null for a clock with no
// entries.
Linhas TextoContagemLivro(std::u16string_view tabela) {
  return {
      u"select",
      u"  coalesce(sum(case when perdido = 'N' then 1 else 0 end), 0) as aguardando,",
      u"  coalesce(sum(case when perdido = 'S' then 1 else 0 end), 0) as perdidos",
      u"from " + Nome(tabela) + u" where idrep = :idrep",
  };
}

}  // namespace quelvar::collect
