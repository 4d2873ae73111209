/*
 * Builds the rows the status page shows from recorded clock health, and names their states for
 * scripts and for readers. MergeHealth joins the active clock list to the health rows by idrep and
 * sets each row's state through StateOf. OverdueLimit derives how long a clock may go without an
 * attempt. WithOverdue applies that limit at read time, using Overdue and EpochOf, and turns stale
 * rows into failing ones. NeedsAttention then reports whether any row is failing or has lost
 * records.
 */
#include "health/StatusSnapshot.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "common/Utf.h"

namespace quelvar::health {

const char* ClockStateName(ClockState state) {
  switch (state) {
    case ClockState::kFalhando:
      return "falhando";
    case ClockState::kComPerdas:
      return "perdas";
    case ClockState::kInstavel:
      return "instavel";
    case ClockState::kOk:
      return "ok";
    case ClockState::kSemRegistro:
      return "sem-registro";
  }
  return "";
}

std::u16string ClockStateLabel(ClockState state) {
  switch (state) {
    case ClockState::kFalhando:
      return u"Falhando";
    case ClockState::kComPerdas:
      return u"Registros perdidos";
    case ClockState::kInstavel:
      return u"Instável";
    case ClockState::kOk:
      return u"Em dia";
    case ClockState::kSemRegistro:
      return u"Sem registro";
  }
  return u"";
}

ClockState StateOf(const ClockHealth& saude, bool registrado, std::int32_t falhas_alerta) {
  if (!registrado) return ClockState::kSemRegistro;
  // Checked in order, so failing outranks lost records, which outranks instability. The max with 1
  // keeps a threshold of 0 or less from marking a clock with no failures as failing.
  if (saude.falhas_seguidas >= std::max<std::int32_t>(falhas_alerta, 1)) {
    return ClockState::kFalhando;
  }
  if (saude.perdidos > 0) return ClockState::kComPerdas;
  if (saude.falhas_seguidas > 0) return ClockState::kInstavel;
  return ClockState::kOk;
}

const char* TurnStageName(TurnStage stage) {
  switch (stage) {
    case TurnStage::kForaDaPassagem:
      return "";
    case TurnStage::kAguardando:
      return "aguardando";
    case TurnStage::kAtendendo:
      return "atendendo";
    case TurnStage::kConcluido:
      return "concluido";
    case TurnStage::kFalhou:
      return "falhou";
  }
  return "";
}

std::u16string TurnStageLabel(TurnStage stage) {
  switch (stage) {
    case TurnStage::kForaDaPassagem:
      return u"";
    case TurnStage::kAguardando:
      return u"Aguardando";
    case TurnStage::kAtendendo:
      return u"Em atendimento";
    case TurnStage::kConcluido:
      return u"Concluído";
    case TurnStage::kFalhou:
      return u"Falhou";
  }
  return u"";
}

std::vector<ClockStatus> MergeHealth(const std::vector<ActiveClock>& ativos,
                                     const std::vector<ClockHealth>& saude,
                                     std::int32_t falhas_alerta) {
  std::map<std::u16string, const ClockHealth*> by_id;
  // If two rows share an idrep, the later one overwrites the earlier, so the last row wins.
  for (const auto& row : saude) by_id[row.idrep] = &row;
  std::vector<ClockStatus> merged;
  for (const auto& ativo : ativos) {
    ClockStatus status;
    const auto found = by_id.find(ativo.idrep);
    status.registrado = found != by_id.end();
    if (status.registrado) status.saude = *found->second;
    // Identity comes from the active list even for registered rows. An unregistered row keeps a
    // default health but still gets its id and description.
    status.saude.idrep = ativo.idrep;
    status.saude.descricao = ativo.descricao;
    status.ip = ativo.ip;
    status.porta = ativo.porta;
    status.estado = StateOf(status.saude, status.registrado, falhas_alerta);
    merged.push_back(std::move(status));
  }
  return merged;
}

std::int64_t OverdueLimit(std::int32_t temposinc, const std::vector<ClockStatus>& relogios) {
  std::int64_t passagem_ms = 0;
  // Negative durations count as 0. Example: temposinc 5 and durations 30000 and 45500 ms give 600
  // + 75500/1000 = 675 seconds. A temposinc of 0 counts as one minute, giving 120.
  for (const auto& r : relogios) passagem_ms += std::max<std::int64_t>(r.saude.duracao_ms, 0);
  return 2 * 60 * std::max<std::int64_t>(temposinc, 1) + passagem_ms / 1000;
}

bool Overdue(std::u16string_view ultima_tentativa, std::int64_t limit_s,
             std::chrono::system_clock::time_point now) {
  const long long tentativa = EpochOf(ultima_tentativa);
  // EpochOf returns 0 for an empty or unreadable time, so a clock never attempted is not overdue.
  // The comparison is strict, so an attempt exactly limit_s old is not overdue.
  if (limit_s <= 0 || tentativa == 0) return false;
  return std::chrono::system_clock::to_time_t(now) - tentativa > limit_s;
}

StatusSnapshot WithOverdue(StatusSnapshot snapshot, std::chrono::system_clock::time_point now) {
  for (auto& r : snapshot.relogios) {
    // The snapshot arrives by value, so marking rows here leaves the board's copy untouched.
    if (!r.registrado || !Overdue(r.saude.ultima_tentativa, snapshot.limite_tentativa_s, now)) {
      continue;
    }
    r.atrasado = true;
    r.estado = ClockState::kFalhando;
  }
  return snapshot;
}

std::u16string OverdueText(const ClockHealth& saude) {
  return u"Nenhuma tentativa desde " + saude.ultima_tentativa;
}

long long EpochOf(std::u16string_view local) {
  std::tm fields{};
  const std::string text = Utf16ToUtf8(local);
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                  &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6) {
    return 0;
  }
  // sscanf stores the full year and a 1-based month, while std::tm wants years since 1900 and a
  // 0-based month. tm_isdst -1 lets mktime decide daylight saving for the local time.
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  fields.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&fields);
  // mktime reports failure as -1, which is mapped to 0 like an unreadable text.
  return seconds == static_cast<std::time_t>(-1) ? 0 : static_cast<long long>(seconds);
}

bool NeedsAttention(const StatusSnapshot& snapshot) {
  return std::any_of(snapshot.relogios.begin(), snapshot.relogios.end(), [](const auto& r) {
    // This reads perdidos directly rather than estado, so a failing clock with lost records and a
    // clock that only lost records both count.
    return r.estado == ClockState::kFalhando || r.saude.perdidos > 0;
  });
}

}  // namespace quelvar::health
