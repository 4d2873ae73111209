#pragma once

#include <string_view>

namespace quelvar::clock {

// What a clock window reports to: the main window of the run. Given to each
// clock window when it is created, so no operation reaches for a global.
class ClockHost {
 public:
  virtual ~ClockHost() = default;
  // Adds one activity-log line; never throws.
  virtual void Gravalog(std::u16string_view Entrada) = 0;
  // Writes the current clock's status text; a database failure propagates.
  virtual void AtualizaStatus(std::u16string_view Status) = 0;
  // Stores and imports one record line of the current clock; never throws.
  // Returns true when the line is in the clock's AFD table afterwards (stored
  // now or before). The retrieval stops at a line that is not, so that the
  // next run asks for that record again instead of skipping past it.
  virtual bool ImportaAfd(std::u16string_view Linha) = 0;
  // The caption of the main window's status line (Panel1).
  virtual void MostraStatus(std::u16string_view texto) = 0;
};

}  // namespace quelvar::clock
