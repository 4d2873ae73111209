#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelvar::health {

// One clock's health as kept in the AFD database after each of its turns.
// Times are local, "yyyy-mm-dd hh:mm:ss", empty when never reached.
struct ClockHealth {
  std::u16string idrep;  // as registered, not trimmed
  std::u16string descricao;
  std::u16string ultima_tentativa;  // start of the last turn
  std::u16string ultimo_sucesso;    // end of the last turn without failure
  std::int32_t falhas_seguidas = 0;
  std::u16string ultima_falha;  // kept after a recovery, for the record
  std::int64_t registros_ultima_passagem = 0;
  std::int64_t registros_hoje = 0;
  std::u16string dia_registros;  // "yyyy-mm-dd" that registros_hoje counts
  std::int64_t maior_nsr = 0;
  std::int64_t aguardando = 0;   // ledger entries still to be fetched again
  std::int64_t perdidos = 0;     // ledger entries given up
  std::int64_t duracao_ms = 0;   // of the last turn
  std::u16string inicio_falhas;  // start of the current run of failed turns
};

// What the collection ledger holds for a clock.
struct LedgerCounts {
  std::int64_t aguardando = 0;
  std::int64_t perdidos = 0;
};

}  // namespace quelvar::health
