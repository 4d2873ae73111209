// The main window's first and last lines of a run.
#include "common/Utf.h"
#include "host/LinhaInicio.h"
#include "host/TfmMain.h"
#include "host/log/LogLine.h"
#include "host/settings/Settings.h"

namespace quelvar::host {
namespace {

// "0,4 s", "12 min 5 s", "3 h 2 min", "5 d 3 h": the two largest units are
// enough to tell a restart from a run of weeks.
std::u16string DuracaoExecucao(std::chrono::milliseconds duracao) {
  const long long ms = std::max<long long>(duracao.count(), 0);
  if (ms < 60000) return ToU16(ms / 1000) + u"," + ToU16(ms / 100 % 10) + u" s";
  const long long s = ms / 1000;
  if (s < 3600) return ToU16(s / 60) + u" min " + ToU16(s % 60) + u" s";
  if (s < 86400) return ToU16(s / 3600) + u" h " + ToU16(s / 60 % 60) + u" min";
  return ToU16(s / 86400) + u" d " + ToU16(s / 3600 % 24) + u" h";
}

}  // namespace

void TfmMain::RegistraInicio(std::u16string_view versao,
                             std::chrono::system_clock::time_point primeira_passagem) {
  GravaLinhaDaExecucao(LinhaInicio(pasta_aplicacao_, versao, primeira_passagem));
}

void TfmMain::RegistraParada(std::u16string_view motivo) {
  GravaLinhaDaExecucao(u"Execução encerrada: " + std::u16string(motivo) + u" após " +
                       DuracaoExecucao(std::chrono::duration_cast<std::chrono::milliseconds>(
                           app_.Time().Now() - inicio_execucao_)));
}

void TfmMain::GravaLinhaDaExecucao(const std::u16string& linha) {
  const auto agora = app_.Time().Now();
  try {
    Memo1.Add(FormatLogLine(agora, linha));
  } catch (...) {
    // A front end that cannot render must not stop the start or the end.
  }
  // Read now: before the first pass, `debug` has not been applied yet.
  if (ReadConnectionConfig(ArquivoIni).ModoDebug) AppendToLogFile(pasta_aplicacao_, agora, linha);
}

}  // namespace quelvar::host
