// The main window's start-up line.
#include "host/LinhaInicio.h"
#include "host/LogLine.h"
#include "host/Settings.h"
#include "host/TfmMain.h"

namespace quelvar::host {

void TfmMain::RegistraInicio(std::u16string_view versao,
                             std::chrono::system_clock::time_point primeira_passagem) {
  const std::u16string linha = LinhaInicio(pasta_aplicacao_, versao, primeira_passagem);
  const auto agora = app_.Time().Now();
  try {
    Memo1.Add(FormatLogLine(agora, linha));
  } catch (...) {
    // A front end that cannot render must not stop the start.
  }
  if (ReadConnectionConfig(ArquivoIni).ModoDebug) AppendToLogFile(pasta_aplicacao_, agora, linha);
}

}  // namespace quelvar::host
