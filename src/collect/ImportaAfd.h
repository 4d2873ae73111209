#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/ResultadoRegistro.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// Stores one record line in the turn's AFD table and hands it to the
// application's import procedure, both in one transaction: a line is stored
// and imported, or neither. Failures become activity-log lines; nothing is
// thrown. A line that cannot keep the table's invariant (every nsr nine
// digits, every line within conteudo's 500) is neither stored nor imported:
// Recusado. The outcome is reported to the turn (TurnoRelogio::Anota) before
// it is returned: NaoGravado when the line is not in the table and must be
// asked for again.
ResultadoRegistro ImportaAfd(TurnoRelogio& turno, std::u16string_view Linha);

// The line check ImportaAfd applies: nine NSR digits and the record type,
// within the 500 characters the table holds.
bool LinhaAfdValida(std::u16string_view linha);

// Whether a line the clock delivered for `nsr` is that record: a line whose
// first nine characters are another NSR is not (RecusaOutroNsr). A line too
// short or without nine digits is left to ImportaAfd, which refuses it.
bool LinhaDoNsr(std::u16string_view linha, std::int32_t nsr);

// Whether a row with this NSR (nine digits) is in the turn's AFD table.
// Database failures throw DatabaseError.
bool NsrGravado(TurnoRelogio& turno, std::u16string_view nsr);

}  // namespace quelvar::collect
