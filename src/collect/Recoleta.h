#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collect/ResultadoRegistro.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// What became of one NSR of a re-fetch.
struct NsrRecoletado {
  std::int32_t nsr = 0;
  DestinoRegistro destino = DestinoRegistro::SemResposta;
};

// The outcome of a re-fetch; the failure that ended it early, if any, is the
// turn's (turno.Resultado().falha).
struct ResultadoRecoleta {
  bool reservado = false;     // the clock's lock was taken
  bool identificado = false;  // the clock answered with its registered serial
  bool interrompida = false;  // a stop request ended it before the last NSR
  // The range starts past the NSR the passes collect next: nothing was asked.
  bool faixa_recusada = false;
  std::vector<NsrRecoletado> nsrs;  // in the order asked, up to where it ended

  std::int64_t Conta(DestinoRegistro destino) const;
  // The NSRs asked for that are in the clock's table now.
  std::int64_t Armazenados() const;
};

// Asks the turn's clock again for every NSR from `de` to `ate` and stores and
// imports those not stored yet, as a pass would: under the clock's lock, one
// transaction per record, the ledger entry of a record stored now resolved.
// A range that starts past the NSR after the highest stored is refused (it
// would leave the NSRs between behind the passes' start); one that reaches
// past it notes in the ledger what it cannot store there, as a pass does.
// Ends at the first NSR the clock does not answer for (a clock that stopped
// answering would cost a full wait per NSR) and at the first one past the
// highest stored that the clock has no record of. Failures are logged in the
// turn.
// REQUIRES: 1 <= de <= ate.
ResultadoRecoleta Recoleta(TurnoRelogio& turno, std::int32_t de, std::int32_t ate);

}  // namespace quelvar::collect
