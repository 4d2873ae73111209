#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "collect/ResultadoTurno.h"
#include "health/AlertRunner.h"
#include "health/HealthStore.h"
#include "health/StatusBoard.h"

namespace quelvar::host {

// What a pass tells beyond its log: each clock's health kept in the AFD
// database, the alerts of each turn, the status page's snapshot while the
// pass runs, and the summary line before "Tudo sincronizado".
//
// Belongs to the main window's thread: the pass calls it as turns end, in
// the order they end. The board and the alert runner it feeds are shared
// with their own threads (see their headers).
class RelatorioPassagem {
 public:
  // board and alertas may be null (no page, no alert command); both outlive
  // the report.
  RelatorioPassagem(health::StatusBoard* board, health::AlertRunner* alertas,
                    std::int32_t falhas_alerta);

  // The clocks of the pass, in list order, with their health as last kept.
  void IniciaPassagem(std::vector<health::ClockStatus> relogios,
                      std::chrono::system_clock::time_point inicio);
  void IniciaTurno(const std::u16string& idrep);
  // Records the turn and returns the lines to log: a failure to record, which
  // never ends the pass. A turn that never reached its clock is not recorded:
  // held by another instance it is left out of the summary too; failed (the
  // clock could not be reserved) it counts as a failure.
  std::vector<std::u16string> TerminaTurno(health::HealthStore& store,
                                           const collect::ResultadoTurno& turno,
                                           const health::LedgerCounts& ledger);
  // The summary line logged just before "Tudo sincronizado"; it names each
  // failing clock with the first line of its failure, so the reason is read
  // without going back to the clock's block.
  std::u16string TerminaPassagem(std::chrono::system_clock::time_point fim);

  // Whether a served clock failed in the pass.
  bool HouveFalha() const { return falharam_ > 0; }

 private:
  void Publica();
  health::ClockStatus* Relogio(const std::u16string& idrep);

  health::StatusBoard* board_;
  health::AlertRunner* alertas_;
  std::int32_t falhas_alerta_;
  health::StatusSnapshot snapshot_;
  std::chrono::system_clock::time_point inicio_;
  std::int32_t atendidos_ = 0;
  std::int32_t falharam_ = 0;
  std::u16string nomes_falhas_;
  std::int64_t registros_ = 0;
  std::int64_t enviados_ = 0;
  std::int64_t recusados_ = 0;
};

}  // namespace quelvar::host
