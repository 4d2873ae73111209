#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collect/ResultadoTurno.h"
#include "health/AlertSink.h"
#include "health/HealthStore.h"
#include "health/StatusBoard.h"
#include "ui/Application.h"

namespace quelvar::host {

// The health of clocks whose last turns could not be written to the health
// table, by idrep: newer than the table, kept for the run until a write
// succeeds, so that failures in a row still count and alert.
using SaudeNaoGravada = std::map<std::u16string, health::ClockHealth>;

// What a pass tells beyond its log: each clock's health kept in the AFD
// database, the alerts of each turn, the status page's snapshot while the
// pass runs, and the summary line before "Tudo sincronizado".
//
// Belongs to the main window's thread: the pass calls it as turns end, in
// the order they end. The board and the alert destinations it feeds are shared
// with their own threads (see their headers).
class RelatorioPassagem {
 public:
  struct Opcoes {
    // board and alertas may be null (no page, no alert destination); both
    // outlive the report.
    health::StatusBoard* board = nullptr;
    health::AlertSink* alertas = nullptr;
    std::int32_t falhas_alerta = 3;
    std::int32_t temposinc = 10;
    // Kept by the caller from pass to pass; null: none kept.
    SaudeNaoGravada* nao_gravada = nullptr;
  };
  // REQUIRES: `relogio` (the application's time, which stamps each published
  // snapshot) outlives the report.
  RelatorioPassagem(ui::Clock& relogio, const Opcoes& opcoes);

  // The clocks of the pass, in list order, with their health as last kept.
  void IniciaPassagem(std::vector<health::ClockStatus> relogios,
                      std::chrono::system_clock::time_point inicio);
  void IniciaTurno(const std::u16string& idrep);
  // Records the turn and returns the lines to log: a failure to record, which
  // never ends the pass. A clock held by another instance is that instance's
  // turn: not recorded, left out of the summary. A turn that failed before
  // or around its exchange (the lock, the database) is recorded as failed
  // with the ledger counts as they were (`ledger` none). When the health
  // table cannot be written, the health is kept in `nao_gravada`, the summary
  // names the clock, and a clock whose last recorded attempt is overdue
  // counts as failing `falhas_alerta` times, so that its alert still goes.
  std::vector<std::u16string> TerminaTurno(health::HealthStore& store,
                                           const collect::ResultadoTurno& turno,
                                           const std::optional<health::LedgerCounts>& ledger);
  // The summary line logged just before "Tudo sincronizado", or before the
  // line of a pass a stop request ended (`interrompida`); it names each
  // failing clock with the first line of its failure, so the reason is read
  // without going back to the clock's block.
  std::u16string TerminaPassagem(std::chrono::system_clock::time_point fim,
                                 bool interrompida = false);

  // Whether a served clock failed in the pass.
  bool HouveFalha() const { return falharam_ > 0; }

 private:
  void Publica();
  health::ClockStatus* Relogio(const std::u16string& idrep);
  // The clock's health before the turn: what this run could not write, or
  // else the table's row (`da_tabela` true).
  std::optional<health::ClockHealth> SaudeAnterior(health::HealthStore& store,
                                                   const std::u16string& idrep, bool& da_tabela,
                                                   std::vector<std::u16string>& linhas);

  ui::Clock& relogio_;
  Opcoes opcoes_;
  health::StatusSnapshot snapshot_;
  std::chrono::system_clock::time_point inicio_;
  std::int32_t atendidos_ = 0;
  std::int32_t falharam_ = 0;
  std::int32_t interrompidos_ = 0;
  std::u16string nomes_falhas_;
  std::u16string nomes_interrompidos_;
  std::u16string nomes_nao_gravados_;
  std::int32_t nao_gravados_ = 0;
  std::int64_t registros_ = 0;
  std::int64_t enviados_ = 0;
  std::int64_t recusados_ = 0;
};

}  // namespace quelvar::host
