#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "health/ClockHealth.h"

namespace quelvar::health {

// A clock's state at a glance, worst first in the order of checking.
enum class ClockState {
  kFalhando,     // failed `falhasalerta` passes in a row or more
  kComPerdas,    // records given up by the ledger
  kInstavel,     // failed its last pass(es), not yet `falhasalerta`
  kOk,           // its last pass succeeded
  kSemRegistro,  // no turn recorded yet
};
// "falhando", "perdas", "instavel", "ok", "sem-registro": for scripts and CSS.
const char* ClockStateName(ClockState state);
// The Portuguese words an administrator reads.
std::u16string ClockStateLabel(ClockState state);

ClockState StateOf(const ClockHealth& saude, bool registrado, std::int32_t falhas_alerta);

// Where a clock stands in the pass in progress.
enum class TurnStage { kForaDaPassagem, kAguardando, kAtendendo, kConcluido, kFalhou };
const char* TurnStageName(TurnStage stage);
std::u16string TurnStageLabel(TurnStage stage);

// What this instance did for a clock since it started: the counters of the
// metrics, which start again at 0 with the process.
struct ClockCounters {
  std::int64_t registros = 0;  // records stored
  std::int64_t passagens = 0;  // turns served, failed ones included
  std::int64_t falhas = 0;     // failed turns
};

struct ClockStatus {
  ClockHealth saude;  // descricao as registered in the clock list
  std::u16string ip;  // the clock's address, as registered
  std::int32_t porta = 0;
  bool registrado = false;  // a turn of it has been recorded
  // No turn of it has been attempted for longer than the snapshot's limit:
  // failing, whatever its row last said (see WithOverdue).
  bool atrasado = false;
  ClockState estado = ClockState::kSemRegistro;
  TurnStage etapa = TurnStage::kForaDaPassagem;
  // Records stored so far by its turn in progress (kAtendendo), not yet in
  // saude or contadores.
  std::int64_t registros_em_andamento = 0;
  ClockCounters contadores;
};

struct PassProgress {
  bool em_andamento = false;
  std::u16string inicio;  // "yyyy-mm-dd hh:mm:ss"
  std::int32_t total = 0;
  std::int32_t concluidos = 0;
};

// Everything the status page shows: a plain value, built by the pass (or a
// command) and handed whole to whoever renders it.
struct StatusSnapshot {
  std::u16string gerado_em;  // "yyyy-mm-dd hh:mm:ss"
  std::int32_t falhas_alerta = 3;
  std::vector<ClockStatus> relogios;
  PassProgress passagem;
  std::u16string ultima_passagem_fim;  // empty before the first pass ends
  std::int64_t ultima_passagem_ms = 0;
  // How long a clock may go without an attempt before it counts as failing;
  // 0: no limit (see OverdueLimit).
  std::int64_t limite_tentativa_s = 0;
  std::int64_t passagens_concluidas = 0;  // passes ended since this instance started
  std::u16string proxima_passagem;        // when the next pass is due; empty: unknown
};

// A clock of the active list, as the pass reads it.
struct ActiveClock {
  std::u16string idrep;
  std::u16string descricao;
  std::u16string ip;
  std::int32_t porta = 0;
};

// One row per active clock, in list order, with its recorded health (rows of
// clocks no longer active are left out).
std::vector<ClockStatus> MergeHealth(const std::vector<ActiveClock>& ativos,
                                     const std::vector<ClockHealth>& saude,
                                     std::int32_t falhas_alerta);

// How long a clock may go without an attempt: about two intervals between
// passes (`temposinc` minutes, at least one), plus the time one pass takes
// when it serves the clocks one after another (their last durations added),
// since the next pass starts only after the previous one ends.
std::int64_t OverdueLimit(std::int32_t temposinc, const std::vector<ClockStatus>& relogios);

// Whether a clock's last attempt (a local "yyyy-mm-dd hh:mm:ss") is older
// than limit_s at `now`. A clock never attempted, or a limit of 0, is not.
bool Overdue(std::u16string_view ultima_tentativa, std::int64_t limit_s,
             std::chrono::system_clock::time_point now);

// The snapshot as it stands at `now`: a recorded clock whose last attempt is
// older than the snapshot's limit is failing and marked `atrasado`. Passes
// that cannot run, or cannot record what they saw, leave every row as it was;
// this is how a reader still sees that nothing is served.
StatusSnapshot WithOverdue(StatusSnapshot snapshot, std::chrono::system_clock::time_point now);

// What a reader is told of an overdue clock: "Nenhuma tentativa desde ...".
std::u16string OverdueText(const ClockHealth& saude);

// Seconds since the epoch of a local "yyyy-mm-dd hh:mm:ss"; 0 when empty or
// unreadable.
long long EpochOf(std::u16string_view local);

// True when a clock needs an administrator: failing or with lost records.
bool NeedsAttention(const StatusSnapshot& snapshot);

}  // namespace quelvar::health
