#pragma once

#include <stdexcept>

#include "collect/PassHost.h"

namespace quelvar::collect {

// Raised when the pass cannot collect from any clock: the AFD database's name
// would change the statements it is put into. It ends the pass, whose handler
// logs it; no statement was built with the name.
class PassoInterrompido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The collection run of the clock on which the pass stands: identify the
// clock in a window of its own, check its serial against the registered
// idrep, note its generation, then fetch, store and import every record after
// the highest one stored. Sets Turno().Comunicando once the clock identified
// itself and Turno().vlrep671. Failures of this clock are logged and end its
// run only; throws PassoInterrompido alone, before touching the clock.
void ColetaRelogio(PassHost& host);

}  // namespace quelvar::collect
