#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quelvar::collect {

// What one clock's turn came to. The turn fills it on the thread that serves
// the clock; the pass reads it only after the turn has ended, so it needs no
// lock.
struct ResultadoTurno {
  std::u16string idrep;  // as registered, not trimmed
  std::u16string descricao;
  // False when the clock's lock was held by another instance: no exchange
  // with the clock and no statement about it ran in this pass.
  bool atendido = false;
  bool identificado = false;            // answered with its registered serial
  bool coleta_concluida = false;        // the retrieval reached the clock's last record
  std::int64_t registros_gravados = 0;  // lines stored (and imported) in this turn
  std::int64_t primeiro_nsr = 0;        // lowest and highest NSR stored in this
  std::int64_t maior_nsr = 0;           // turn; 0 when none was stored
  std::int32_t nsrs_ignorados = 0;      // NSRs the clock could not deliver
  std::int32_t colaboradores_enviados = 0;
  std::int32_t colaboradores_recusados = 0;
  // Why the turn failed, as logged; empty when it succeeded.
  std::u16string falha;
  // The failure came after a stop request, which is what cut the turn short:
  // the clock is neither failing nor well, and the next pass tries again.
  bool interrompido = false;
  std::chrono::system_clock::time_point inicio;
  std::chrono::milliseconds duracao{0};

  bool Falhou() const { return !falha.empty() && !interrompido; }
  bool Interrompido() const { return !falha.empty() && interrompido; }
};

}  // namespace quelvar::collect
