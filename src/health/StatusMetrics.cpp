#include <cstdio>
#include <ctime>
#include <functional>

#include "common/Utf.h"
#include "health/StatusRender.h"

namespace quelvar::health {
namespace {

// Label values escape backslash, double quote and line feed; nothing else.
std::string LabelValue(std::u16string_view text) {
  std::string out;
  for (const char c : Utf16ToUtf8(text)) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

struct Family {
  const char* name;
  const char* type;
  const char* help;
  std::function<std::string(const ClockStatus&)> value;
};

std::string Integer(long long v) {
  return std::to_string(v);
}

std::string Seconds(long long ms) {
  return Integer(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
}

}  // namespace

std::string RenderMetrics(const StatusSnapshot& snapshot) {
  const Family per_clock[] = {
      {"quelvar_clock_up", "gauge",
       "1 when the clock's last turn succeeded and was not long ago, 0 otherwise",
       [](const ClockStatus& r) {
         return Integer(r.registrado && r.saude.falhas_seguidas == 0 && !r.atrasado ? 1 : 0);
       }},
      {"quelvar_clock_failures_in_a_row", "gauge", "Failed passes in a row",
       [](const ClockStatus& r) { return Integer(r.saude.falhas_seguidas); }},
      {"quelvar_clock_last_success_timestamp_seconds", "gauge",
       "End of the clock's last successful turn, 0 when never",
       [](const ClockStatus& r) { return Integer(EpochOf(r.saude.ultimo_sucesso)); }},
      {"quelvar_clock_last_attempt_timestamp_seconds", "gauge",
       "Start of the clock's last turn, 0 when never",
       [](const ClockStatus& r) { return Integer(EpochOf(r.saude.ultima_tentativa)); }},
      {"quelvar_clock_records_last_pass", "gauge", "Records stored in the clock's last turn",
       [](const ClockStatus& r) { return Integer(r.saude.registros_ultima_passagem); }},
      {"quelvar_clock_records_today", "gauge", "Records stored today",
       [](const ClockStatus& r) { return Integer(r.saude.registros_hoje); }},
      {"quelvar_clock_highest_nsr", "gauge", "Highest NSR stored",
       [](const ClockStatus& r) { return Integer(r.saude.maior_nsr); }},
      {"quelvar_clock_ledger_waiting", "gauge", "Records not yet collected, to be fetched again",
       [](const ClockStatus& r) { return Integer(r.saude.aguardando); }},
      {"quelvar_clock_ledger_lost", "gauge", "Records given up",
       [](const ClockStatus& r) { return Integer(r.saude.perdidos); }},
      {"quelvar_clock_turn_duration_seconds", "gauge", "Duration of the clock's last turn",
       [](const ClockStatus& r) { return Seconds(r.saude.duracao_ms); }},
  };
  std::string text;
  for (const Family& family : per_clock) {
    text += std::string("# HELP ") + family.name + " " + family.help + "\n";
    text += std::string("# TYPE ") + family.name + " " + family.type + "\n";
    for (const auto& r : snapshot.relogios) {
      text += std::string(family.name) + "{idrep=\"" + LabelValue(r.saude.idrep) +
              "\",descricao=\"" + LabelValue(r.saude.descricao) + "\"} " + family.value(r) + "\n";
    }
  }
  text +=
      "# HELP quelvar_pass_duration_seconds Duration of the last finished pass\n"
      "# TYPE quelvar_pass_duration_seconds gauge\n"
      "quelvar_pass_duration_seconds " +
      Seconds(snapshot.ultima_passagem_ms) + "\n";
  text +=
      "# HELP quelvar_pass_in_progress 1 while a pass runs\n"
      "# TYPE quelvar_pass_in_progress gauge\n"
      "quelvar_pass_in_progress " +
      Integer(snapshot.passagem.em_andamento ? 1 : 0) + "\n";
  text +=
      "# HELP quelvar_pass_clocks_done Clocks served so far in the pass in progress\n"
      "# TYPE quelvar_pass_clocks_done gauge\n"
      "quelvar_pass_clocks_done " +
      Integer(snapshot.passagem.concluidos) + "\n";
  return text;
}

}  // namespace quelvar::health
