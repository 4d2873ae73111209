#include "ConsoleRun.h"

#include <chrono>
#include <iostream>
#include <memory>

#include "StopSignals.h"
#include "common/Utf.h"
#include "health/AlertRunner.h"
#include "host/PaginaSituacao.h"
#include "host/Settings.h"
#include "host/TfmMain.h"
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
  host::TfmMain fmMain(application, options.settings_folder);

  ui::ConsoleFrontEnd console(std::cout);
  console.AttachLog(fmMain.Memo1);
  if (options.show_status) console.AttachStatus(fmMain.Panel1);

  InstallStopSignals();
  fmMain.FormCreate();
  fmMain.RegistraInicio(U16(QUELVAR_VERSION),
                        options.once ? clock.Now() : clock.Now() + fmMain.Timer1.Interval());
  // Before the first pass, so the page is there while it runs.
  host::PaginaSituacao pagina(options.settings_folder);
  for (const auto& linha : pagina.Inicia()) fmMain.Gravalog(linha);
  // Read once, like the page: a changed command takes effect at the next start.
  std::unique_ptr<health::AlertRunner> alertas;
  const std::u16string comando_alerta =
      host::ReadComandoAlerta(host::SettingsFile(options.settings_folder));
  if (!comando_alerta.empty()) {
    alertas = std::make_unique<health::AlertRunner>(Utf16ToUtf8(comando_alerta));
  }
  fmMain.UsaSituacao(pagina.Ativa() ? &pagina.Board() : nullptr, alertas.get());
  if (options.once) {
    fmMain.ExecutaPassagem();
    if (ui::StopRequested()) fmMain.RegistraParada(StopSignalText());
    if (alertas) {
      // The pass's alerts are logged before the run ends; each command is
      // ended after its own limit, so this wait is bounded too.
      alertas->WaitIdle(std::chrono::seconds(35));
      fmMain.GravaAlertas();
    }
    switch (fmMain.UltimaPassagem()) {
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
  loop.Add(fmMain.Timer1);
  loop.Add(fmMain.TimerAlertas);
  loop.Run([] { return ui::StopRequested(); });
  fmMain.RegistraParada(StopSignalText());
  fmMain.UsaSituacao(nullptr, nullptr);
  return 0;
}

}  // namespace quelvar::app
