#pragma once

#include <string>
#include <string_view>

#include "collect/InstrucoesAfd.h"
#include "external/database/SchemaUpgrade.h"

namespace quelvar::collect {

// The statement texts of the hand-over mark, tbcoletaentregue of the
// application database (collect/EntregasAfd.h), line by line, in the
// server's dialect.

std::u16string TabelaEntregas();

// Every form the mark's table has had, oldest first (see db::SchemaFamily);
// its version is kept with the others, in the AFD database. The table lives
// in another file on SQLite, so the step and its recorded version do not
// commit as one there: every step of this family carries a probe.
db::SchemaFamily EsquemaEntregas();

// The table as the first release made it.
Linhas TextoCriaEntregas();
// Fails when the table is missing; no rows otherwise.
Linhas TextoProvaEntregas();
// The clock's row with no mark, unless it has one; parameter idrep.
Linhas TextoInsereEntrega();
// The mark, if its record has no row in the clock's AFD table `tabela_afd`,
// as column linha; parameter idrep.
Linhas TextoEntregaSemLinha(std::u16string_view tabela_afd);
// Sets the mark; parameters linha, idrep.
Linhas TextoMarcaEntrega();
// Clears the mark; parameter idrep.
Linhas TextoEsqueceEntrega();

}  // namespace quelvar::collect
