#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvar::collect {

// What became of one record the clock was asked for.
enum class DestinoRegistro {
  Gravado,      // stored and imported now
  JaGravado,    // a row with its NSR was stored before
  Recusado,     // its line failed the line check (malformed, or another NSR's)
  Ignorado,     // the clock could not deliver it (empty line, status 5 or more)
  NaoGravado,   // the store or the import failed
  Inexistente,  // the clock has no such record: its history ends before it
  SemResposta,  // the clock did not answer
};

// The outcome of one record, made once, where it is decided (ImportaAfd,
// the fetch of one NSR, the collection's retrieval). The activity-log line,
// the ledger entry and the turn's counts are all taken from it; nobody
// checks the line again to learn why it was not stored.
struct ResultadoRegistro {
  DestinoRegistro destino = DestinoRegistro::NaoGravado;
  std::u16string linha;  // as the clock gave it; empty when it gave none
  // The activity-log line that reports the outcome; empty when the step
  // that decided it has logged its reason as it happened (a database
  // failure) or says nothing (a fetch the caller reports its own way).
  std::u16string aviso;

  // In the clock's AFD table now, stored in this call or before.
  bool Armazenado() const {
    return destino == DestinoRegistro::Gravado || destino == DestinoRegistro::JaGravado;
  }
};

// The word a person or a script reads for an outcome ("gravado", ...).
std::u16string NomeDestino(DestinoRegistro destino);

// Nine digits with leading zeros, as the log shows NSRs.
std::u16string Nsr9(std::int32_t nsr);

// A line the clock gave for `nsr` whose first nine characters are another
// NSR: stored, it would count as that record and move the next run's start.
ResultadoRegistro RecusaOutroNsr(std::int32_t nsr, std::u16string_view linha);

}  // namespace quelvar::collect
