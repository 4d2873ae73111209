#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "external/database/SchemaUpgrade.h"

namespace quelvar::health {

// The statements of the clock health table, line by line, in the server's
// dialect. `banco_afd` must have passed collect::IdentificadorSeguro.
using Linhas = std::vector<std::u16string>;

// The table's three-part name.
std::u16string TabelaSaude(std::u16string_view banco_afd);

// Fails when the table is missing; no rows otherwise.
Linhas TextoProvaTabelaSaude(std::u16string_view banco_afd);
Linhas TextoCriaTabelaSaude(std::u16string_view banco_afd);

// Columns the table gained after its first form, in the order they came: a
// new column is one more entry at the end. A table without one gets it added
// once (EsquemaSaude), before the next turn is recorded; until then a reader
// sees it as null.
struct ColunaSaude {
  std::u16string nome;
  std::u16string definicao;  // type and nullability, the same on both servers
};
const std::vector<ColunaSaude>& ColunasAcrescentadasSaude();
// Every form the table has had, oldest first (see db::SchemaFamily): version 1
// is TextoCriaTabelaSaude, each added column one version more.
db::SchemaFamily EsquemaSaude(std::u16string_view banco_afd);

// Fails when the column is missing; no rows otherwise.
Linhas TextoProvaColunaSaude(std::u16string_view banco_afd, const ColunaSaude& coluna);
Linhas TextoAcrescentaColunaSaude(std::u16string_view banco_afd, const ColunaSaude& coluna);

// Adds an empty row for :idrep when it has none; parameters idrep, descricao.
Linhas TextoInsereSaude(std::u16string_view banco_afd);

// Writes every column of :idrep's row; parameters idrep, descricao,
// tentativa, sucesso (ISO 8601 local times, empty for none), falhas, falha,
// registros, hoje, dia ("yyyy-mm-dd"), maiornsr, aguardando, perdidos,
// duracaoms.
Linhas TextoGravaSaude(std::u16string_view banco_afd);

// Every row, or the row of :idrep; the added columns named in `ausentes`
// (not yet in the table) read as null.
Linhas TextoLeSaude(std::u16string_view banco_afd, const std::vector<std::u16string>& ausentes);
Linhas TextoLeSaudeRelogio(std::u16string_view banco_afd,
                           const std::vector<std::u16string>& ausentes);

}  // namespace quelvar::health
