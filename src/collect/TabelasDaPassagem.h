#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/TurnoRelogio.h"
#include "external/database/Connection.h"

namespace quelvar::collect {

// Creates, before the turns start, the AFD tables the pass's clocks do not
// have yet, all in one transaction. Every table a worker creates during its
// turn changes the schema under every other worker's connection, which then
// reads the whole schema again before its next statement: on a first pass
// over a large fleet that cost grows with the square of the fleet. One
// change before the turns costs each connection one reading.
//
// Clocks whose id may not name a table are left to their turn, which says
// why. Logs each table it creates through `log`; a failure is logged too,
// and leaves each turn to create its own table as it would otherwise.
// Runs on the pass's thread, on its connection, before any worker starts.
void CriaTabelasDaPassagem(db::Connection& conexao, std::u16string_view banco_afd,
                           const std::vector<ClockRow>& relogios,
                           const std::function<void(std::u16string_view)>& log);

}  // namespace quelvar::collect
