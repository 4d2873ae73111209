#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "health/AlertDecision.h"

namespace quelvar::health {

// What the system's event log (the Windows Application log) receives from a
// running instance: its start, its stop, and the alerts of the passes. Kept
// apart from the writer so that the wording and the levels are one decision,
// the same on every platform that tests them.

// The levels as the Event Viewer shows them.
enum class EventLevel { kInformation, kWarning, kError };

// Fixed numbers, so that an administrator can filter or attach a task to one
// kind of event. The message table (health/windows/EventMessages.mc) gives
// each the text "%1": the event's whole text is its one insertion string.
enum class EventId : std::uint16_t {
  kIniciado = 1,
  kParado = 2,
  kFalhando = 10,
  kRecuperado = 11,
  kPerdido = 12,
  kPassagem = 13,
};

struct EventEntry {
  EventLevel level = EventLevel::kInformation;
  EventId id = EventId::kIniciado;
  std::u16string text;
};

// What an instance says about itself when it starts.
struct StartFacts {
  std::u16string versao;                // e.g. u"0.1.0"
  std::filesystem::path configuracoes;  // the SISTEMA.INI read
  std::u16string banco;                 // which database: never the password
  std::int32_t relogios_simultaneos = 1;
};

// A longer insertion string is refused by the system; texts are cut here.
inline constexpr std::size_t kMaiorTextoEvento = 31000;

EventEntry StartedEntry(const StartFacts& facts);
// `motivo`: why it stopped, e.g. u"serviço parado" or u"janela fechada".
EventEntry StoppedEntry(std::u16string_view motivo);
// A clock that starts failing is a warning (the others are still served), a
// recovery information, records given up and a pass that could not run
// errors.
EventEntry AlertEntry(const AlertEvent& event);

}  // namespace quelvar::health
