#ifdef _WIN32
#include "Win32Run.h"

#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "common/WinApi.h"
#include "host/Instancia.h"
#include "ui/EventLoop.h"
#include "ui/StopRequest.h"
#include "ui/SystemClock.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Win32Application.h"

namespace quelvar::app {

int RunWin32(const std::filesystem::path& settings_folder) {
  // Started from the desktop, the program got a console of its own that
  // nobody reads; one shared with a command prompt stays.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();

  ui::SystemClock clock;
  ui::EventLoop loop(clock);
  ui::win32::Win32Application application(clock, loop);
  host::Instancia instancia(application, {settings_folder, U16(QUELVAR_VERSION), false});
  host::TfmMain& fmMain = instancia.Main();
  ui::win32::MainForm form(fmMain, fmMain.Memo1, fmMain.Panel1, application);
  fmMain.Pass().AoCriarJanelaRelogio = [](clock::TfQuelVar& janela) {
    ui::win32::ClockForm::Attach(janela, janela.lbStatus);
  };
  // Closed during a pass: the pass sees the request in its next wait and ends
  // between two records; the outer loop then ends the program.
  application.OnQuit([] { ui::RequestStop(0); });

  instancia.Inicia();
  instancia.Agenda(loop);
  fmMain.Show();
  const int resultado = application.Run();
  instancia.Encerra(u"janela fechada");
  return resultado;
}

}  // namespace quelvar::app
#endif
