/*
 * Turns SIGINT and SIGTERM into a stop request and names the signal that made it for the run's
 * closing log line.
 */
#include "StopSignals.h"

#include <csignal>

#include "ui/StopRequest.h"

namespace quelvar::app {
namespace {

extern "C" void OnStopSignal(int signal_number) {
  ui::RequestStop(signal_number);
  // Restoring the default action after the first signal is what lets a second one end the process
  // at once.
  std::signal(signal_number, SIG_DFL);
}

}  // namespace

std::u16string StopSignalText() {
  switch (ui::StopReason()) {
    case SIGINT:
      return u"parada solicitada (SIGINT)";
    case SIGTERM:
      return u"parada solicitada (SIGTERM)";
    default:
      return u"parada solicitada";
  }
}

void InstallStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace quelvar::app
