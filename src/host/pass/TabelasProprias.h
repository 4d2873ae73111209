#pragma once

#include <functional>
#include <string_view>

#include "external/database/Connection.h"

namespace quelvar::host {

// Brings our own tables (the collection ledger, clock health and, where the
// DBMS needs it, the hand-over mark) to their current form before the pass's
// workers start, so that the workers find them current and change no schema
// under each other. A failure is logged through `log` and leaves each turn
// to try again, as it would on its own. Runs on the pass's thread, on its
// connection, outside a transaction.
void AtualizaTabelasProprias(db::Connection& conexao, std::u16string_view banco_afd,
                             const std::function<void(std::u16string_view)>& log);

}  // namespace quelvar::host
