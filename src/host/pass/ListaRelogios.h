#pragma once

#include <optional>
#include <string_view>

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

// The clock of the list registered under `idrep` (blanks at the end aside,
// which a registered id may carry), for the commands that name one clock:
// exactly the clocks a pass visits. Throws db::DatabaseError as a query does.
std::optional<collect::ClockRow> ProcuraRelogio(db::Connection& conexao, std::u16string_view idrep);

}  // namespace quelvar::host
