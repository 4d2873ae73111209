#pragma once

#include "clock/TfQuelVar.h"
#include "collect/LivroColeta.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// Asks the turn's clock again for every NSR of its ledger still waiting:
// stored now (or found stored) leaves the ledger, anything else counts one
// more try, the last of which marks it lost. A clock that does not answer
// ends the tries of this pass without counting one. Database failures of the
// ledger throw DatabaseError.
void TentaPendencias(TurnoRelogio& turno, clock::TfQuelVar& janela, LivroColeta& livro);

}  // namespace quelvar::collect
