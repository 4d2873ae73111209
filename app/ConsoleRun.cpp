#include "ConsoleRun.h"

#include <csignal>
#include <iostream>

#include "common/Utf.h"
#include "host/PaginaSituacao.h"
#include "host/TfmMain.h"
#include "ui/ConsoleApplication.h"
#include "ui/ConsoleFrontEnd.h"
#include "ui/EventLoop.h"
#include "ui/StopRequest.h"
#include "ui/SystemClock.h"

namespace quelvar::app {
namespace {

extern "C" void OnStopSignal(int signal_number) {
  ui::RequestStop(signal_number);
  // A second signal ends the process at once, for a clock call that hangs.
  std::signal(signal_number, SIG_DFL);
}

}  // namespace

int RunConsole(const ConsoleRunOptions& options) {
  ui::SystemClock clock;
  ui::EventLoop loop(clock);
  ui::ConsoleApplication application(clock, loop);
  host::TfmMain fmMain(application, options.settings_folder);

  ui::ConsoleFrontEnd console(std::cout);
  console.AttachLog(fmMain.Memo1);
  if (options.show_status) console.AttachStatus(fmMain.Panel1);

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGPIPE
  // A reader of the console output that goes away must not end the run in
  // the middle of a pass; the lines still reach the log file.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  fmMain.FormCreate();
  fmMain.RegistraInicio(U16(QUELVAR_VERSION),
                        options.once ? clock.Now() : clock.Now() + fmMain.Timer1.Interval());
  // Before the first pass, so the page is there while it runs.
  host::PaginaSituacao pagina(options.settings_folder);
  for (const auto& linha : pagina.Inicia()) fmMain.Gravalog(linha);
  if (options.once) {
    fmMain.ExecutaPassagem();
    switch (fmMain.UltimaPassagem()) {
      case host::ResultadoPassagem::kSincronizado:
        return 0;
      case host::ResultadoPassagem::kInterrompida:
        // Ended between two records: what is stored is whole, and the next
        // run resumes after it.
        return 128 + ui::StopReason();
      default:
        return 1;
    }
  }
  loop.Add(fmMain.Timer1);
  loop.Run([] { return ui::StopRequested(); });
  return 0;
}

}  // namespace quelvar::app
