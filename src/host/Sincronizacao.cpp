// The timer schedule of the passes.
#include <algorithm>
#include <chrono>

#include "host/TfmMain.h"
#include "host/settings/Settings.h"

namespace quelvar::host {

namespace {
// The counter's tick, after the first one (which comes at start-up's interval).
constexpr std::chrono::milliseconds kMinuto(60000);
}  // namespace

void TfmMain::Timer1Timer(ui::Timer& sender) {
  // Only the first tick finds the start-up interval.
  if (sender.Interval() != kMinuto) sender.SetInterval(kMinuto);
  sender.Tag = sender.Tag + 1;
  if (sender.Tag < ReadTempoSinc(ArquivoIni)) return;
  ExecutaPassagem();
}

void TfmMain::ExecutaPassagem() {
  // The timer stays off for the whole pass, so passes never overlap and the
  // next one counts from the end of this one.
  Timer1.SetEnabled(false);
  for (const auto& linha : retencao_log_.Run(app_.Time().Now(), ReadDiasLog(ArquivoIni))) {
    Gravalog(linha);
  }
  passagem_.Executa();
  Timer1.SetEnabled(true);
  Timer1.Tag = 0;
  AnunciaProximaPassagem();
}

std::optional<std::chrono::system_clock::time_point> TfmMain::ProximaPassagem() const {
  if (!Timer1.Enabled()) return std::nullopt;
  // The ticks still to count after the next one, a minute apart.
  const int faltam = std::max(0, ReadTempoSinc(ArquivoIni) - Timer1.Tag - 1);
  return Timer1.Due() + kMinuto * faltam;
}

void TfmMain::AnunciaProximaPassagem() {
  health::StatusBoard* board = passagem_.Board();
  if (!board) return;
  health::StatusSnapshot snapshot = *board->Current();
  snapshot.proxima_passagem.clear();
  if (const auto quando = ProximaPassagem()) {
    snapshot.proxima_passagem = health::HoraIso(*quando);
    snapshot.proxima_passagem[10] = u' ';
  }
  board->Publish(std::move(snapshot));
}

}  // namespace quelvar::host
