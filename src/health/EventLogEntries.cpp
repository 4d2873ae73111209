/*
 * Builds the system event-log entries for start, stop and alerts. Each has a level, a fixed id and
 * one text no longer than kMaiorTextoEvento. Alert texts reuse AlertMessage, the same line the
 * alert command receives.
 */
#include "health/EventLogEntries.h"

#include "common/Utf.h"
#include "health/AlertRunner.h"

namespace quelvar::health {
namespace {

EventEntry Entry(EventLevel level, EventId id, std::u16string text) {
  // The cut counts UTF-16 code units. If it leaves a high surrogate at the end, that unit is
  // dropped too, so the text can be one unit shorter than the limit.
  if (text.size() > kMaiorTextoEvento) {
    text.resize(kMaiorTextoEvento);
    // Never half of a surrogate pair.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  }
  return {level, id, std::move(text)};
}

}  // namespace

EventEntry StartedEntry(const StartFacts& facts) {
  // Lines are separated by CR LF. An empty banco is shown as "(não configurado)".
  std::u16string text = u"Quelvar " + facts.versao + u" iniciado.\r\nConfigurações: " +
                        facts.configuracoes.u16string() + u"\r\nBanco de dados: " +
                        (facts.banco.empty() ? u"(não configurado)" : facts.banco) +
                        u"\r\nRelógios atendidos ao mesmo tempo: " +
                        ToU16(facts.relogios_simultaneos);
  return Entry(EventLevel::kInformation, EventId::kIniciado, std::move(text));
}

EventEntry StoppedEntry(std::u16string_view motivo) {
  std::u16string text = u"Quelvar parado";
  // With an empty motivo the text is "Quelvar parado" alone, with no trailing colon.
  if (!motivo.empty()) text += u": " + std::u16string(motivo);
  return Entry(EventLevel::kInformation, EventId::kParado, std::move(text));
}

EventEntry AlertEntry(const AlertEvent& event) {
  switch (event.kind) {
    case AlertKind::kFalhando:
      return Entry(EventLevel::kWarning, EventId::kFalhando, AlertMessage(event));
    case AlertKind::kRecuperado:
      return Entry(EventLevel::kInformation, EventId::kRecuperado, AlertMessage(event));
    case AlertKind::kPerdido:
      return Entry(EventLevel::kError, EventId::kPerdido, AlertMessage(event));
    case AlertKind::kPassagem:
      return Entry(EventLevel::kError, EventId::kPassagem, AlertMessage(event));
  }
  // Reached only for a value outside the four kinds; it is logged as an error under the kPassagem
  // id.
  return Entry(EventLevel::kError, EventId::kPassagem, AlertMessage(event));
}

}  // namespace quelvar::health
