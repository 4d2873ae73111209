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

  // Writes the clock's row whole (see AplicaTurno), adding it when missing.
  void Grava(const ClockHealth& saude);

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

// A clock's health after one more turn, from its health before (none for a
// clock never recorded): the one place where the rules of the row live.
// A failure counts one more in a row and becomes the last failure; a success
// clears the count and is the last success; an interrupted turn is neither.
// The today count starts again on another day; the highest NSR never goes
// down, since a turn reports only what it stored. Without ledger counts (the
// turn never reached its clock's ledger) the previous counts stay.
// A turn skipped because another instance held the clock is not a turn of
// this instance: leave it out.
ClockHealth AplicaTurno(const std::optional<ClockHealth>& antes,
                        const collect::ResultadoTurno& turno,
                        const std::optional<LedgerCounts>& ledger);

// Local time "yyyy-mm-ddThh:mm:ss", the form both servers take for a
// datetime whatever their language settings.
std::u16string HoraIso(std::chrono::system_clock::time_point moment);
// The same, as readers get it: "yyyy-mm-dd hh:mm:ss".
std::u16string HoraLocal(std::chrono::system_clock::time_point moment);

}  // namespace quelvar::health
