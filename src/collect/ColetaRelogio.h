#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "clock/TfQuelVar.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// Raised when the pass cannot collect from any clock: the AFD database's name
// would change the statements it is put into. It ends the pass, whose handler
// logs it; no statement was built with the name.
class PassoInterrompido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PassoInterrompido when the AFD database's name is not a plain
// identifier: no statement and no lock may be built with it.
void ExigeBancoAfdSeguro(const std::u16string& banco_afd);

// The collection run of the turn's clock: identify the clock in a window of
// its own, check its serial against the registered idrep, note its
// generation, then fetch, store and import every record after the highest one
// stored. Sets turno.Comunicando once the clock identified itself and
// turno.vlrep671. Failures of this clock are logged and end its run only;
// throws PassoInterrompido alone, before touching the clock.
void ColetaRelogio(TurnoRelogio& turno);

// Asks the window's clock who it is: true when it answered with the
// registered serial and that id may name tables; sets turno.vlrep671. Any
// other outcome is the turn's failure, logged.
bool IdentificaRelogio(TurnoRelogio& turno, clock::TfQuelVar& janela);

// The clock's AFD table, created on its first collection: the NSR after the
// highest stored (1 for a new table), logged. None, the turn's failure
// logged, when the table is there but its highest NSR cannot be read.
// Database failures throw DatabaseError.
std::optional<std::int32_t> PreparaTabelaAfd(TurnoRelogio& turno);

}  // namespace quelvar::collect
