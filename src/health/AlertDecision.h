#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "health/ClockHealth.h"

namespace quelvar::health {

enum class AlertKind {
  kFalhando,    // reached `falhasalerta` failed passes in a row
  kRecuperado,  // answered again after having been reported failing
  kPerdido,     // records given up by the ledger since the previous turn
  kPassagem,    // a pass could not run at all (no clock: saude holds the failure only)
};

// "falhando", "recuperado", "perdido", "passagem": the event's name for scripts.
const char* AlertKindName(AlertKind kind);

struct AlertEvent {
  AlertKind kind;
  ClockHealth saude;                // after the turn
  std::int64_t novos_perdidos = 0;  // kPerdido only
};

// The alert of a pass that could not run: `falha` is its log line.
AlertEvent PassAlert(std::u16string falha);

// The alerts one turn raises, from the clock's health before (none for a
// clock never recorded) and after it. Each state change is reported once:
// failing when the count of failures in a row reaches `falhas_alerta`,
// recovered only for a clock that had reached it.
std::vector<AlertEvent> DecideAlerts(const std::optional<ClockHealth>& antes,
                                     const ClockHealth& depois, std::int32_t falhas_alerta);

}  // namespace quelvar::health
