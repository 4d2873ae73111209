#pragma once

#include <string>
#include <string_view>

#include "collect/PassHost.h"

namespace quelvar::collect {

// What became of a record line handed to ImportaAfd.
enum class DestinoLinha {
  Gravada,     // inserted now
  JaGravada,   // the insert was refused, but a row with its NSR is there already
  NaoGravada,  // not in the table: the line must be asked for again
};

// The three-part name of the current clock's AFD table.
std::u16string TabelaAfd(const PassHost& host, std::u16string_view idrep);

// Stores one record line in the current clock's AFD table and hands it to the
// application's import procedure. Failures become activity-log lines; nothing
// is thrown. A line that cannot keep the table's invariant (every nsr nine
// digits, every line within conteudo's 500) is neither stored nor imported.
DestinoLinha ImportaAfd(PassHost& host, std::u16string_view Linha);

}  // namespace quelvar::collect
