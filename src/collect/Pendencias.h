#pragma once

#include <cstdint>

#include "clock/TfQuelVar.h"
#include "collect/LivroColeta.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// Asks the turn's clock again for the entries of its ledger (LivroColeta::
// ATentar; `maior_gravado` is the highest NSR stored): stored now (or found
// stored) leaves the ledger; an NSR above `maior_gravado` that the clock says
// it has no record of is one it has not written yet, so that entry and every
// higher one leave without a try counted; anything else counts one more try,
// the last of which marks it lost. A lost entry above `maior_gravado` counts
// no further try, and once one of them still fails the higher lost ones are
// left for a later pass. A clock that does not answer ends the tries of this
// pass without counting one. Returns the highest NSR found stored, 0 when
// none. Database failures of the ledger throw DatabaseError.
std::int32_t TentaPendencias(TurnoRelogio& turno, clock::TfQuelVar& janela, LivroColeta& livro,
                             std::int32_t maior_gravado);

}  // namespace quelvar::collect
