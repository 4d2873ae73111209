/*
 * Serializes a status snapshot as one JSON document: pass fields at the top and an array with one
 * object per clock, each merging its stored health with live fields such as state, stage and the
 * records of the turn in progress. ordered_json keeps the keys in the order written here, so
 * output stays stable between calls. Text goes through UTF-8 conversion and times through
 * IsoLocalTime.
 */
#include <nlohmann/json.hpp>

#include "common/LocalTime.h"
#include "common/Utf.h"
#include "health/StatusRender.h"

namespace quelvar::health {

std::string RenderJson(const StatusSnapshot& snapshot) {
  using nlohmann::ordered_json;
  // Plain text fields are only converted to UTF-8, unlike times.
  auto text = [](std::u16string_view t) { return Utf16ToUtf8(t); };
  // Times with their offset, so a reader in another zone can place them.
  auto hora = [](std::u16string_view t) { return Utf16ToUtf8(IsoLocalTime(t)); };
  ordered_json relogios = ordered_json::array();
  for (const auto& r : snapshot.relogios) {
    const ClockHealth& s = r.saude;
    // falhando_desde is filled only during a failure run; otherwise an empty time goes through
    // hora, so a start left over from an earlier run is not shown.
    relogios.push_back({
        {"idrep", text(s.idrep)},
        {"descricao", text(s.descricao)},
        {"ip", text(r.ip)},
        {"porta", r.porta},
        {"estado", ClockStateName(r.estado)},
        {"atrasado", r.atrasado},
        {"etapa", TurnStageName(r.etapa)},
        {"ultima_tentativa", hora(s.ultima_tentativa)},
        {"ultimo_sucesso", hora(s.ultimo_sucesso)},
        {"falhando_desde", hora(s.falhas_seguidas > 0 ? s.inicio_falhas : u"")},
        {"falhas_seguidas", s.falhas_seguidas},
        {"ultima_falha", text(s.ultima_falha)},
        {"registros_ultima_passagem", s.registros_ultima_passagem},
        {"registros_hoje", s.registros_hoje},
        {"maior_nsr", s.maior_nsr},
        {"aguardando", s.aguardando},
        {"perdidos", s.perdidos},
        {"duracao_ms", s.duracao_ms},
        {"registros_em_andamento", r.registros_em_andamento},
    });
  }
  // atencao is computed by NeedsAttention from the whole snapshot rather than stored in it.
  ordered_json json{
      {"gerado_em", hora(snapshot.gerado_em)},
      {"falhas_alerta", snapshot.falhas_alerta},
      {"atencao", NeedsAttention(snapshot)},
      {"passagem",
       {{"em_andamento", snapshot.passagem.em_andamento},
        {"inicio", hora(snapshot.passagem.inicio)},
        {"total", snapshot.passagem.total},
        {"concluidos", snapshot.passagem.concluidos}}},
      {"ultima_passagem",
       {{"fim", hora(snapshot.ultima_passagem_fim)}, {"duracao_ms", snapshot.ultima_passagem_ms}}},
      {"proxima_passagem", hora(snapshot.proxima_passagem)},
      {"relogios", relogios},
  };
  // Replaced rather than refused: a clock's broken text must not blank the page.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace quelvar::health
