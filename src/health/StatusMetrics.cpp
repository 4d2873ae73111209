/*
 * Writes the snapshot in the Prometheus text exposition format: each metric family gets its HELP
 * and TYPE lines followed by its series. It writes build and per-clock info series, a one-hot
 * state family, a table of per-clock families each labelled only by idrep, and finally the
 * single-series pass metrics. Label values pass through LabelValue; millisecond durations become
 * decimal seconds through Seconds.
 */
#include <cstdio>
#include <ctime>
#include <functional>

#include "common/Utf.h"
#include "health/StatusRender.h"

namespace quelvar::health {
namespace {

// Label values escape backslash, double quote and line feed; nothing else.
std::string LabelValue(std::u16string_view text) {
  // Works on UTF-8 bytes; multi-byte characters never match these three ASCII bytes and pass
  // through.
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

std::string Integer(long long v) {
  return std::to_string(v);
}

// Pads the remainder to three digits by adding 1000 and dropping the leading digit: 1234 ms gives
// "1.234", 5 ms gives "0.005".
std::string Seconds(long long ms) {
  return Integer(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
}

// Called once per family, before all of its series.
void Declare(std::string& text, const char* name, const char* type, const char* help) {
  text += std::string("# HELP ") + name + " " + help + "\n";
  text += std::string("# TYPE ") + name + " " + type + "\n";
}

std::string Idrep(const ClockStatus& r) {
  return "idrep=\"" + LabelValue(r.saude.idrep) + "\"";
}

// A family with one series per clock, labelled by idrep alone, so that a
// renamed clock keeps its series.
struct Family {
  const char* name;
  const char* type;
  const char* help;
  std::function<std::string(const ClockStatus&)> value;
};

// The order in which each clock's state series are written.
const ClockState kStates[] = {ClockState::kOk, ClockState::kInstavel, ClockState::kComPerdas,
                              ClockState::kFalhando, ClockState::kSemRegistro};

}  // namespace

std::string RenderMetrics(const StatusSnapshot& snapshot) {
  std::string text;
  Declare(text, "quelvar_build_info", "gauge", "Version of the running quelvar, always 1");
  // QUELVAR_VERSION is joined by literal concatenation, so it must expand to a string literal.
  text += "quelvar_build_info{version=\"" QUELVAR_VERSION "\"} 1\n";
  Declare(text, "quelvar_clock_info", "gauge",
          "The clock's description as registered, always 1; join on idrep");
  for (const auto& r : snapshot.relogios) {
    text += "quelvar_clock_info{" + Idrep(r) + ",descricao=\"" + LabelValue(r.saude.descricao) +
            "\"} 1\n";
  }
  Declare(
      text, "quelvar_clock_state", "gauge",
      "1 for the clock's state (ok, instavel, perdas, falhando, sem-registro), 0 for the others");
  // Each clock gets one series per state, with 1 only for its current state, so a query can select
  // a state by label.
  for (const auto& r : snapshot.relogios) {
    for (const ClockState state : kStates) {
      text += "quelvar_clock_state{" + Idrep(r) + ",state=\"" + ClockStateName(state) + "\"} " +
              Integer(r.estado == state ? 1 : 0) + "\n";
    }
  }

  // Adding a per-clock metric means adding one entry here; the loop below writes its declaration
  // and series.
  const Family per_clock[] = {
      {"quelvar_clock_up", "gauge",
       "1 when the clock's last turn succeeded and was not long ago, 0 otherwise",
       [](const ClockStatus& r) {
         // Up requires a registered clock, no failure run and not being overdue; any one failing
         // gives 0.
         return Integer(r.registrado && r.saude.falhas_seguidas == 0 && !r.atrasado ? 1 : 0);
       }},
      {"quelvar_clock_failures_in_a_row", "gauge", "Failed passes in a row",
       [](const ClockStatus& r) { return Integer(r.saude.falhas_seguidas); }},
      {"quelvar_clock_failing_since_timestamp_seconds", "gauge",
       "Start of the clock's current run of failed turns, 0 while it answers",
       [](const ClockStatus& r) {
         // Outside a failure run this is 0 even if inicio_falhas still holds text.
         return Integer(r.saude.falhas_seguidas > 0 ? EpochOf(r.saude.inicio_falhas) : 0);
       }},
      {"quelvar_clock_last_success_timestamp_seconds", "gauge",
       "End of the clock's last successful turn, 0 when never",
       [](const ClockStatus& r) { return Integer(EpochOf(r.saude.ultimo_sucesso)); }},
      {"quelvar_clock_last_attempt_timestamp_seconds", "gauge",
       "Start of the clock's last turn, 0 when never",
       [](const ClockStatus& r) { return Integer(EpochOf(r.saude.ultima_tentativa)); }},
      {"quelvar_clock_records_last_pass", "gauge", "Records stored in the clock's last turn",
       [](const ClockStatus& r) { return Integer(r.saude.registros_ultima_passagem); }},
      {"quelvar_clock_records_today", "gauge", "Records stored today",
       [](const ClockStatus& r) {
         // Includes the turn in progress, like the "Registros hoje" column of the HTML page.
         return Integer(r.saude.registros_hoje + r.registros_em_andamento);
       }},
      {"quelvar_clock_highest_nsr", "gauge", "Highest NSR stored",
       [](const ClockStatus& r) { return Integer(r.saude.maior_nsr); }},
      {"quelvar_clock_ledger_waiting", "gauge", "Records not yet collected, to be fetched again",
       [](const ClockStatus& r) { return Integer(r.saude.aguardando); }},
      {"quelvar_clock_ledger_lost", "gauge", "Records given up",
       [](const ClockStatus& r) { return Integer(r.saude.perdidos); }},
      {"quelvar_clock_turn_duration_seconds", "gauge", "Duration of the clock's last turn",
       [](const ClockStatus& r) { return Seconds(r.saude.duracao_ms); }},
      {"quelvar_clock_records_stored_total", "counter",
       "Records stored since this instance started, counted as they arrive",
       [](const ClockStatus& r) {
         // The live count is added so the counter rises while a turn stores records, not only when
         // the snapshot is next published.
         return Integer(r.contadores.registros + r.registros_em_andamento);
       }},
      {"quelvar_clock_passes_total", "counter",
       "Turns of the clock since this instance started, failed ones included",
       [](const ClockStatus& r) { return Integer(r.contadores.passagens); }},
      {"quelvar_clock_failures_total", "counter", "Failed turns since this instance started",
       [](const ClockStatus& r) { return Integer(r.contadores.falhas); }},
  };
  // Each family's series are written together under its single declaration, grouped by family
  // rather than by clock.
  for (const Family& family : per_clock) {
    Declare(text, family.name, family.type, family.help);
    for (const auto& r : snapshot.relogios) {
      text += std::string(family.name) + "{" + Idrep(r) + "} " + family.value(r) + "\n";
    }
  }

  Declare(text, "quelvar_pass_duration_seconds", "gauge", "Duration of the last finished pass");
  // Uses Seconds, so a pass that has not finished yet shows 0.000 when ultima_passagem_ms is 0.
  text += "quelvar_pass_duration_seconds " + Seconds(snapshot.ultima_passagem_ms) + "\n";
  Declare(text, "quelvar_pass_in_progress", "gauge", "1 while a pass runs");
  text += "quelvar_pass_in_progress " + Integer(snapshot.passagem.em_andamento ? 1 : 0) + "\n";
  Declare(text, "quelvar_pass_clocks_done", "gauge",
          "Clocks served so far in the pass in progress");
  text += "quelvar_pass_clocks_done " + Integer(snapshot.passagem.concluidos) + "\n";
  Declare(text, "quelvar_passes_total", "counter", "Passes ended since this instance started");
  text += "quelvar_passes_total " + Integer(snapshot.passagens_concluidas) + "\n";
  Declare(text, "quelvar_next_pass_timestamp_seconds", "gauge",
          "When the next pass is due, 0 while a pass runs or when unknown");
  // The value for a missing next pass time comes from EpochOf, applied directly to the stored
  // text.
  text +=
      "quelvar_next_pass_timestamp_seconds " + Integer(EpochOf(snapshot.proxima_passagem)) + "\n";
  return text;
}

}  // namespace quelvar::health
