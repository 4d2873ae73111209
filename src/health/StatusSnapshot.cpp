#include "health/StatusSnapshot.h"

#include <algorithm>
#include <map>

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
  for (const auto& row : saude) by_id[row.idrep] = &row;
  std::vector<ClockStatus> merged;
  for (const auto& ativo : ativos) {
    ClockStatus status;
    const auto found = by_id.find(ativo.idrep);
    status.registrado = found != by_id.end();
    if (status.registrado) status.saude = *found->second;
    status.saude.idrep = ativo.idrep;
    status.saude.descricao = ativo.descricao;
    status.ip = ativo.ip;
    status.porta = ativo.porta;
    status.estado = StateOf(status.saude, status.registrado, falhas_alerta);
    merged.push_back(std::move(status));
  }
  return merged;
}

bool NeedsAttention(const StatusSnapshot& snapshot) {
  return std::any_of(snapshot.relogios.begin(), snapshot.relogios.end(), [](const auto& r) {
    return r.estado == ClockState::kFalhando || r.saude.perdidos > 0;
  });
}

}  // namespace quelvar::health
