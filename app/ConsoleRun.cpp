#include "ConsoleRun.h"

#include <iostream>

#include "StopSignals.h"
#include "common/Utf.h"
#include "host/Instancia.h"
#include "ui/ConsoleApplication.h"
#include "ui/ConsoleFrontEnd.h"
#include "ui/EventLoop.h"
#include "ui/StopRequest.h"
#include "ui/SystemClock.h"

namespace quelvar::app {

int RunConsole(const ConsoleRunOptions& options) {
  ui::SystemClock clock;
  ui::EventLoop loop(clock);
  ui::ConsoleApplication application(clock, loop);
  host::Instancia instancia(application,
                            {options.settings_folder, U16(QUELVAR_VERSION), options.once});
  host::TfmMain& fmMain = instancia.Main();

  ui::ConsoleFrontEnd console(std::cout);
  console.AttachLog(fmMain.Memo1);
  if (options.show_status) console.AttachStatus(fmMain.Panel1);

  InstallStopSignals();
  instancia.Inicia();
  if (options.once) {
    const host::ResultadoPassagem resultado = instancia.ExecutaUmaPassagem();
    if (ui::StopRequested()) instancia.Encerra(StopSignalText());
    switch (resultado) {
      case host::ResultadoPassagem::kSincronizado:
        // Every clock was visited; one that failed is the administrator's
        // business, as the summary line says.
        return fmMain.AlgumRelogioFalhou() ? 2 : 0;
      case host::ResultadoPassagem::kInterrompida:
        // Ended between two records: what is stored is whole, and the next
        // run resumes after it.
        return 128 + ui::StopReason();
      default:
        return 1;
    }
  }
  instancia.Agenda(loop);
  loop.Run([] { return ui::StopRequested(); });
  instancia.Encerra(StopSignalText());
  return 0;
}

}  // namespace quelvar::app
