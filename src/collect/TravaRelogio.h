#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "collect/TurnoRelogio.h"
#include "external/database/Connection.h"

namespace quelvar::collect {

// The name of a clock's lock, taken by whoever serves the clock (a pass's
// turn, a re-fetch): one per clock, whatever else may lock names in the same
// database. Lock names take letters, digits and the underscore only, while a
// registered id may hold anything (blanks at the end, say): every other
// character, the underscore included, is written as _ and four hex digits,
// so two ids never share a lock.
std::u16string NomeTrava(std::u16string_view idrep);

// Takes the lock of the turn's clock, held while the returned object lives;
// none when the clock is not to be served now. A clock another instance holds
// is logged in the turn ("Relógio em atendimento por outra instância: ..."),
// and is the turn's failure only when `outra_instancia_falha` (a re-fetch the
// administrator asked for did not run; a pass leaves the clock to the
// instance serving it). A lock that cannot be taken is the turn's failure.
// Every taker of a clock's lock goes through here, so that all agree on the
// lock's name and on what is logged.
std::unique_ptr<db::Lock> ReservaRelogio(TurnoRelogio& turno, bool outra_instancia_falha);

}  // namespace quelvar::collect
