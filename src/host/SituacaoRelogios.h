#pragma once

#include <string>

#include "external/database/Connection.h"
#include "health/StatusSnapshot.h"

namespace quelvar::host {

// The health of every clock the pass visits, read from the database: one row
// per active clock, in the pass's order, as it stands now (a clock without an
// attempt for about two intervals of `temposinc` is failing). Throws db::DatabaseError, and
// std::invalid_argument when the AFD database's name is not safe in a
// statement.
health::StatusSnapshot LeSituacaoRelogios(db::Connection& connection,
                                          const std::u16string& banco_afd,
                                          std::int32_t falhas_alerta, std::int32_t temposinc);

}  // namespace quelvar::host
