/*
 * Renders a status snapshot as a self-refreshing HTML page: a head with inline style, a summary
 * line with clock counts by state, a line on the pass, and a table with one row per clock. Each
 * piece is built as a string by a small helper; any text taken from the snapshot goes through
 * EscapeHtml, while class names and labels written in the code are inserted as they stand. The
 * page reloads itself at the interval passed to RenderHtml.
 */
#include "common/Utf.h"
#include "health/StatusRender.h"

namespace quelvar::health {

// Converts to UTF-8 first, then escapes byte by byte; bytes of multi-byte characters never equal
// these five ASCII characters, so they pass through. Quotes are escaped too, since the result also
// goes into attribute values.
std::string EscapeHtml(std::u16string_view text) {
  std::string out;
  for (const char c : Utf16ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// Sized for a 1280 px screen: the table takes the page's width, long texts
// wrap anywhere rather than widen it, and only short fixed texts stay whole.
const char kStyle[] = R"(
body { font-family: sans-serif; font-size: 14px; margin: 1em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 0.2em; }
p { margin: 0.3em 0; }
table { border-collapse: collapse; margin-top: 0.8em; width: 100%; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.45em; text-align: left; vertical-align: top; }
th { background: #f0f0f0; font-size: 0.92em; }
td.numero { text-align: right; font-variant-numeric: tabular-nums; }
td.estado { font-weight: bold; color: #fff; }
tr.estado-ok td.estado { background: #2e7d32; }
tr.estado-instavel td.estado { background: #f9a825; color: #222; }
tr.estado-perdas td.estado { background: #ef6c00; }
tr.estado-falhando td.estado { background: #c62828; }
tr.estado-sem-registro td.estado { background: #757575; }
tr.estado-falhando { background: #ffebee; }
td.relogio .descricao { display: block; font-weight: bold; overflow-wrap: anywhere; }
td.relogio .idrep, td.endereco { font-size: 0.9em; color: #555; white-space: nowrap; }
span.dia { white-space: nowrap; }
td.falha { min-width: 12em; color: #555; overflow-wrap: anywhere; }
)";

// The class is inserted unescaped and the content is expected to be HTML already; a class with a
// space, such as "numero falhas", names two classes so td.numero in the style applies.
std::string Cell(const std::string& cls, const std::string& html) {
  return "<td class=\"" + cls + "\">" + html + "</td>";
}

std::string Number(long long value) {
  return std::to_string(value);
}

// "yyyy-mm-dd hh:mm:ss" breaks, if it must, between the date and the time.
std::string Moment(std::u16string_view moment) {
  // Splits at the first space only; text without one, empty included, is escaped whole.
  const size_t space = moment.find(u' ');
  if (space == std::u16string_view::npos) return EscapeHtml(moment);
  return "<span class=\"dia\">" + EscapeHtml(moment.substr(0, space)) + "</span> " +
         EscapeHtml(moment.substr(space + 1));
}

// Empty when the clock has no ip, so a port is never shown alone.
std::string Address(const ClockStatus& r) {
  if (r.ip.empty()) return "";
  return EscapeHtml(r.ip) + ":" + Number(r.porta);
}

// The live record count is appended only while the clock's turn is in progress.
std::string Stage(const ClockStatus& r) {
  std::string html = EscapeHtml(TurnStageLabel(r.etapa));
  if (r.etapa == TurnStage::kAtendendo) {
    html += ": " + Number(r.registros_em_andamento) + " registro(s)";
  }
  return html;
}

// The row's class is "estado-" plus the state name, matching the selectors in kStyle; data
// attributes carry idrep and state for scripts and tests.
std::string Row(const ClockStatus& r) {
  const ClockHealth& s = r.saude;
  const bool falhando = s.falhas_seguidas > 0;
  // An overdue clock shows the overdue text even while failing; otherwise the last failure shows
  // only during a failure run, and a healthy clock's cell is empty.
  const std::string falha = r.atrasado ? EscapeHtml(OverdueText(s))
                            : falhando ? EscapeHtml(s.ultima_falha)
                                       : "";
  std::string html = "<tr class=\"estado-" + std::string(ClockStateName(r.estado)) +
                     "\" data-idrep=\"" + EscapeHtml(s.idrep) + "\" data-estado=\"" +
                     ClockStateName(r.estado) + "\">";
  html += Cell("estado", EscapeHtml(ClockStateLabel(r.estado)));
  html += Cell("relogio", "<span class=\"descricao\">" + EscapeHtml(s.descricao) +
                              "</span><span class=\"idrep\">" + EscapeHtml(s.idrep) + "</span>");
  html += Cell("endereco", Address(r));
  html += Cell("sucesso", s.ultimo_sucesso.empty() ? "nunca" : Moment(s.ultimo_sucesso));
  html += Cell("desde", falhando ? Moment(s.inicio_falhas) : "");
  html += Cell("numero falhas", Number(s.falhas_seguidas));
  // Today's records go up while the clock's turn stores them.
  html += Cell("numero hoje", Number(s.registros_hoje + r.registros_em_andamento));
  html += Cell("numero nsr", Number(s.maior_nsr));
  html += Cell("numero aguardando", Number(s.aguardando));
  html += Cell("numero perdidos", Number(s.perdidos));
  html += Cell("etapa", Stage(r));
  html += Cell("falha", falha);
  return html + "</tr>\n";
}

// Counts are indexed by each state's integer value; states appear in a fixed order and those with
// no clocks are omitted. Example: 3 clocks, 2 ok and 1 failing, give "3 relógio(s), 2 " with the
// ok label, then ", 1 " with the failing label.
std::string Summary(const StatusSnapshot& snapshot) {
  int counts[5] = {};
  for (const auto& r : snapshot.relogios) ++counts[static_cast<int>(r.estado)];
  std::string text = Number(static_cast<long long>(snapshot.relogios.size())) + " relógio(s)";
  const ClockState order[] = {ClockState::kOk, ClockState::kInstavel, ClockState::kComPerdas,
                              ClockState::kFalhando, ClockState::kSemRegistro};
  for (const ClockState state : order) {
    const int n = counts[static_cast<int>(state)];
    if (n > 0) text += ", " + Number(n) + " " + EscapeHtml(ClockStateLabel(state));
  }
  return text;
}

// Integer division truncates the duration: 2999 ms prints as "2 s". The next pass is mentioned
// only when it is known.
std::string Pass(const StatusSnapshot& snapshot) {
  const PassProgress& p = snapshot.passagem;
  if (p.em_andamento) {
    return "Passagem em andamento desde " + EscapeHtml(p.inicio) + ": " + Number(p.concluidos) +
           " de " + Number(p.total) + " relógio(s) atendido(s).";
  }
  std::string text = snapshot.ultima_passagem_fim.empty()
                         ? "Nenhuma passagem desde o início."
                         : "Última passagem terminada em " +
                               EscapeHtml(snapshot.ultima_passagem_fim) + ", em " +
                               Number(snapshot.ultima_passagem_ms / 1000) + " s.";
  if (!snapshot.proxima_passagem.empty()) {
    text += " Próxima passagem: " + EscapeHtml(snapshot.proxima_passagem) + ".";
  }
  return text;
}

}  // namespace

// The header names twelve columns in the same order as the cells that Row writes; adding a cell
// means adding its header here at the same position.
std::string RenderHtml(const StatusSnapshot& snapshot, int refresh_seconds) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"" +
      Number(refresh_seconds) + "\">\n<title>Relógios: situação</title>\n<style>" + kStyle +
      "</style>\n</head>\n<body>\n<h1>Relógios</h1>\n";
  // The summary is already escaped by Summary; only gerado_em is escaped here.
  html += "<p id=\"resumo\">" + Summary(snapshot) + ". Atualizado em " +
          EscapeHtml(snapshot.gerado_em) + ".</p>\n";
  html += "<p id=\"passagem\">" + Pass(snapshot) + "</p>\n";
  html +=
      "<table id=\"relogios\">\n<thead><tr><th>Estado</th><th>Relógio</th><th>Endereço</th>"
      "<th>Último sucesso</th><th>Falhando desde</th><th>Falhas seguidas</th>"
      "<th>Registros hoje</th><th>Maior NSR</th><th>Aguardando</th><th>Perdidos</th>"
      "<th>Passagem atual</th><th>Última falha</th></tr></thead>\n<tbody>\n";
  for (const auto& r : snapshot.relogios) html += Row(r);
  html += "</tbody>\n</table>\n</body>\n</html>\n";
  return html;
}

}  // namespace quelvar::health
