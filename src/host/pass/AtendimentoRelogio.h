#pragma once

#include "collect/TurnoRelogio.h"

namespace quelvar::host {

// One clock's turn, on the thread that serves it: the clock's lock, the
// "Verificando: " line, the collection run and, for a clock that answered,
// the employee run; the outcome's start, duration and failure. A clock whose
// lock another instance holds is only logged. Failures of the clock are
// logged in the turn; collect::PassoInterrompido (no clock can be served in
// this pass) is the one exception that leaves.
void AtendeRelogio(collect::TurnoRelogio& turno);

}  // namespace quelvar::host
