/*
 * Turns a clock's health before and after a turn into the alert events to report, and names each
 * kind for scripts. DecideAlerts compares the failure streak with a threshold and the lost-record
 * count with its previous value. PassAlert builds the event for a pass that never ran.
 */
#include "health/AlertDecision.h"

#include <algorithm>

namespace quelvar::health {

const char* AlertKindName(AlertKind kind) {
  switch (kind) {
    case AlertKind::kFalhando:
      return "falhando";
    case AlertKind::kRecuperado:
      return "recuperado";
    case AlertKind::kPerdido:
      return "perdido";
    case AlertKind::kPassagem:
      return "passagem";
  }
  return "";
}

AlertEvent PassAlert(std::u16string falha) {
  AlertEvent event{AlertKind::kPassagem, {}};
  event.saude.ultima_falha = std::move(falha);
  return event;
}

std::vector<AlertEvent> DecideAlerts(const std::optional<ClockHealth>& antes,
                                     const ClockHealth& depois, std::int32_t falhas_alerta) {
  // A threshold of 0 or less counts as 1, so a clock with falhas_seguidas 0 can never count as
  // failing.
  const std::int32_t limite = std::max<std::int32_t>(falhas_alerta, 1);
  // A clock never recorded starts from zero failures and zero lost records, so a first turn with 3
  // failures and a threshold of 3 reports kFalhando.
  const std::int32_t falhas_antes = antes ? antes->falhas_seguidas : 0;
  const std::int64_t perdidos_antes = antes ? antes->perdidos : 0;
  std::vector<AlertEvent> events;
  // Only the crossing is reported. With limite 3, going from 2 to 3 raises kFalhando and going
  // from 3 to 4 raises nothing. Going from 3 to 1 also raises nothing, because recovery needs
  // exactly 0.
  if (falhas_antes < limite && depois.falhas_seguidas >= limite) {
    events.push_back({AlertKind::kFalhando, depois});
  } else if (falhas_antes >= limite && depois.falhas_seguidas == 0) {
    events.push_back({AlertKind::kRecuperado, depois});
  }
  // Lost records are reported apart from the failure state, and only their increase counts: 5
  // before and 8 after gives novos_perdidos 3, while a drop raises nothing.
  if (depois.perdidos > perdidos_antes) {
    events.push_back({AlertKind::kPerdido, depois, depois.perdidos - perdidos_antes});
  }
  return events;
}

}  // namespace quelvar::health
