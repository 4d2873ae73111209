#pragma once

#include <cstdint>
#include <string>

#include "clock/TfQuelVar.h"
#include "collect/LivroColeta.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// What became of one NSR asked for again.
enum class DestinoBusca {
  Gravado,       // stored and imported now
  JaGravado,     // its NSR was stored before
  Indisponivel,  // the clock could not deliver it
  Inexistente,   // the clock has no such record: its history ends before it
  Recusado,      // the line check refused the line; nothing stored or imported
  NaoGravado,    // the store failed
  SemResposta,   // the clock did not answer: janela.Resultado says why
};

// Asks the turn's clock for one NSR and stores and imports its line as the
// collection does (ImportaAfd). `linha` gets what the clock delivered.
DestinoBusca BuscaEGrava(TurnoRelogio& turno, clock::TfQuelVar& janela, std::int32_t nsr,
                         std::u16string& linha);

// The ledger reason of a failed fetch (anything but Gravado, JaGravado and
// SemResposta; Inexistente reads as Ignorado).
MotivoPendencia MotivoDe(DestinoBusca destino);

// Nine digits with leading zeros, as the log shows NSRs.
std::u16string Nsr9(std::int32_t nsr);

}  // namespace quelvar::collect
