#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "collect/ResultadoTurno.h"
#include "external/database/Connection.h"
#include "health/ClockHealth.h"

namespace quelvar::health {

// The clock health table of the AFD database, reached through the
// application connection by its three-part name, like the AFD tables. The
// table is created by the first turn recorded, which also adds the columns an
// older table lacks; reading never changes it. Belongs to the thread that
// owns the connection; every method throws db::DatabaseError.
class HealthStore {
 public:
  // REQUIRES: banco_afd passed collect::IdentificadorSeguro; connection is
  // open and outlives the store.
  HealthStore(db::Connection& connection, std::u16string banco_afd);

  // Records a turn that reached its clock. A turn skipped because another
  // instance held the clock is not a turn of this instance: leave it out.
  void Grava(const collect::ResultadoTurno& turno, const LedgerCounts& ledger);

  std::optional<ClockHealth> Le(const std::u16string& idrep);
  std::vector<ClockHealth> LeTodos();

 private:
  bool TabelaExiste();
  void GaranteTabela();

  db::Connection& connection_;
  std::u16string banco_afd_;
  bool tabela_existe_ = false;
  // Added columns the table still lacks, known once the table answered.
  std::vector<std::u16string> colunas_ausentes_;
};

// Local time "yyyy-mm-ddThh:mm:ss", the form both servers take for a
// datetime whatever their language settings.
std::u16string HoraIso(std::chrono::system_clock::time_point moment);

}  // namespace quelvar::health
