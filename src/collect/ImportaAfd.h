#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// What became of a record line handed to ImportaAfd.
enum class DestinoLinha {
  Gravada,     // inserted now
  JaGravada,   // the insert was refused, but a row with its NSR is there already
  NaoGravada,  // not in the table: the line must be asked for again
};

// Stores one record line in the turn's AFD table and hands it to the
// application's import procedure, both in one transaction: a line is stored
// and imported, or neither. Failures become activity-log lines; nothing is
// thrown. A line that cannot keep the table's invariant (every nsr nine
// digits, every line within conteudo's 500) is neither stored nor imported.
DestinoLinha ImportaAfd(TurnoRelogio& turno, std::u16string_view Linha);

// The line check ImportaAfd applies: nine NSR digits and the record type,
// within the 500 characters the table holds.
bool LinhaAfdValida(std::u16string_view linha);

// Whether a line the clock delivered for `nsr` is that record: a line whose
// first nine characters are another NSR is not. A line too short or without
// nine digits is left to LinhaAfdValida, which refuses it.
bool LinhaDoNsr(std::u16string_view linha, std::int32_t nsr);
// The log line for such a line.
std::u16string AvisoOutroNsr(std::int32_t nsr, std::u16string_view linha);

// Whether a row with this NSR (nine digits) is in the turn's AFD table.
// Database failures throw DatabaseError.
bool NsrGravado(TurnoRelogio& turno, std::u16string_view nsr);

}  // namespace quelvar::collect
