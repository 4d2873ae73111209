/*
 * Builds the main window and its two timers. The pass receives the log view, the status line and
 * callbacks that write log lines and set debug mode. Lines always reach Memo1, and reach the daily
 * file only while debug is on.
 */
#include "host/TfmMain.h"

#include "common/Utf.h"
#include "host/log/LogLine.h"
#include "host/settings/Settings.h"

namespace quelvar::host {

TfmMain::TfmMain(ui::Application& app, std::filesystem::path pasta_aplicacao)
    : ui::Window(u"Comunicação Quelvar", 330, 300),
      Timer1(app.Time(), std::chrono::milliseconds(5000), true),
      TimerAlertas(app.Time(), std::chrono::milliseconds(500), true),
      app_(app),
      pasta_aplicacao_(std::move(pasta_aplicacao)),
      ArquivoIni(SettingsFile(pasta_aplicacao_)),
      passagem_(app, pasta_aplicacao_,
                Passagem::Vista{Memo1, Panel1, this,
                                [this](std::chrono::system_clock::time_point quando,
                                       std::u16string_view linha) { GravaLinha(quando, linha); },
                                [this](bool debug) { modo_debug_ = debug; }}) {
  MoveTo(1254, 211);
  Timer1.OnTimer = [this](ui::Timer& sender) { Timer1Timer(sender); };
  TimerAlertas.OnTimer = [this](ui::Timer&) { GravaAlertas(); };
  // The start of the run, from which RegistraParada measures its duration.
  inicio_execucao_ = app_.Time().Now();
}

TfmMain::~TfmMain() = default;

void TfmMain::FormCreate() {
  Memo1.Clear();
  Panel1.Set(u"");
  // With the counter seeded at temposinc, the first tick already reaches the limit, so the first
  // pass runs then rather than a full interval later.
  Timer1.Tag = ReadTempoSinc(ArquivoIni);
  passagem_.UsaCpf(ReadCpfPadrao(ArquivoIni));
}

void TfmMain::UsaSituacao(health::StatusBoard* board, health::AlertRunner* alertas,
                          health::AlertSink* outros_avisos) {
  passagem_.UsaSituacao(board, alertas, outros_avisos);
  // Republishes the next pass time, so a newly given board shows it at once.
  AnunciaProximaPassagem();
}

void TfmMain::Gravalog(std::u16string_view Entrada) {
  GravaLinha(app_.Time().Now(), Entrada);
}

void TfmMain::GravaLinha(std::chrono::system_clock::time_point quando,
                         std::u16string_view Entrada) {
  // Never fails: the view always gets the line, the file only when it can.
  try {
    Memo1.Add(FormatLogLine(quando, Entrada));
  } catch (...) {
    // A front end that cannot render must not stop the pass.
  }
  // modo_debug_ starts false and changes only through the pass's callback, so lines before the
  // first pass stay out of the file.
  if (modo_debug_) AppendToLogFile(pasta_aplicacao_, quando, Entrada);
}

}  // namespace quelvar::host
