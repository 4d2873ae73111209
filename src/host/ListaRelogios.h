#pragma once

#include "collect/TurnoRelogio.h"
#include "external/database/Query.h"

namespace quelvar::host {

// Sets the statement of the clock list on `query` (closed first): the active
// clocks of the model served here that are not handled locally, in the order
// the database returns them. Shared by the pass and `quelvar check`, so the
// check counts exactly the clocks a pass would visit.
void EscreveListaRelogios(db::Query& query);

// The clock row at the list's current position.
collect::ClockRow LeRelogio(const db::Query& lista);

}  // namespace quelvar::host
