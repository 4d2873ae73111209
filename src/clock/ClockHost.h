#pragma once

#include <cstdint>
#include <string_view>

namespace quelvar::clock {

// What a clock window reports to: the turn it serves (or, for the clock
// commands, their session). Given to each clock window when it is created,
// so no operation reaches for a global. Called on the thread that runs the
// window's operations.
class ClockHost {
 public:
  virtual ~ClockHost() = default;
  // Adds one activity-log line; never throws.
  virtual void Gravalog(std::u16string_view Entrada) = 0;
  // Writes the current clock's status text; a database failure propagates.
  virtual void AtualizaStatus(std::u16string_view Status) = 0;
  // Stores and imports one record line of the current clock; never throws.
  // Returns true when the line is in the clock's AFD table afterwards (stored
  // now or before).
  virtual bool GravaRegistro(std::u16string_view Linha) = 0;
  // The retrieval could not store this NSR: the clock did not deliver it
  // (`linha` empty), GravaRegistro refused its line, or the retrieval
  // refused the line itself, unstored, as another NSR's. True when the NSR is
  // noted to be fetched again in a later run, so the retrieval may move past
  // it; false stops the retrieval at it, so that the next run starts there
  // instead of losing it behind a later record. Never throws. Without a place
  // to note it, only an NSR the clock did not deliver is passed over.
  virtual bool AdiaNsr(std::int32_t /*nsr*/, std::u16string_view linha) { return linha.empty(); }
  // The caption of the main window's status line (Panel1).
  virtual void MostraStatus(std::u16string_view texto) = 0;
  // The retrieval went past an NSR the clock could not deliver.
  virtual void NsrIgnorado(std::int32_t /*nsr*/) {}
};

}  // namespace quelvar::clock
