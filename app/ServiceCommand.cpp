// `quelvar service ...`: the program as a Windows service (Windows only).
#ifdef _WIN32
#include <CLI/CLI.hpp>

#include <iostream>

#include "CommandRegistry.h"
#include "common/Utf.h"
#include "common/WinApi.h"
#include "health/windows/EventLogSink.h"
#include "host/Instancia.h"
#include "ui/ConsoleApplication.h"
#include "ui/EventLoop.h"
#include "ui/StopRequest.h"
#include "ui/SystemClock.h"
#include "ui/win32/WindowsService.h"

namespace quelvar::app {
namespace {

const std::wstring kNomeServico = L"Quelvar";

std::filesystem::path ThisExecutable() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The passes on the timer schedule, as on the console, until the service
// manager asks the service to stop: a pass then ends between two records and
// the loop returns. Nobody reads a service's console: the activity log
// reaches the daily file (debug=1), the status page and the alert command as
// on every front end.
int ExecutaServico(const std::filesystem::path& pasta) {
  ui::SystemClock clock;
  ui::EventLoop loop(clock);
  ui::ConsoleApplication application(clock, loop);
  host::Instancia instancia(application, {pasta, U16(QUELVAR_VERSION), false});
  instancia.Inicia();
  instancia.Agenda(loop);
  loop.Run([] { return ui::StopRequested(); });
  instancia.Encerra(u"serviço parado");
  return 0;
}

int Registra(const CommandContext& context) {
  ui::win32::ServiceDefinition servico;
  servico.name = kNomeServico;
  servico.display_name = L"Comunica\u00e7\u00e3o Quelvar";
  servico.description =
      L"Coleta as marca\u00e7\u00f5es dos rel\u00f3gios REP e envia os colaboradores.";
  servico.command_line = L"\"" + ThisExecutable().wstring() + L"\" service run --dir \"" +
                         context.settings_folder.wstring() + L"\"";
  try {
    ui::win32::InstallService(servico);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const std::u16string linha(servico.command_line.begin(), servico.command_line.end());
  std::cout << Utf16ToUtf8(u"Serviço Quelvar registrado: " + linha) << "\n";
  // The service's events name this executable for their texts. Without the
  // source the events are still written, with the Event Viewer's note that
  // their description is missing: the service itself is registered.
  try {
    health::InstallEventSource(ThisExecutable());
  } catch (const std::exception& e) {
    std::cerr << "Aviso: " << e.what() << "\n";
  }
  return 0;
}

int Remove() {
  try {
    ui::win32::UninstallService(kNomeServico, ui::win32::kStopWaitHint);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // The event source stays: the window still writes to it, and the events
  // already written need its texts. The uninstaller removes it.
  std::cout << Utf16ToUtf8(u"Serviço Quelvar removido") << "\n";
  return 0;
}

int Executa(const CommandContext& context) {
  const std::filesystem::path pasta = context.settings_folder;
  const int resultado =
      ui::win32::RunService(kNomeServico, [&pasta] { return ExecutaServico(pasta); });
  if (resultado < 0) {
    std::cerr << "service run: só o gerenciador de serviços inicia este comando; use "
                 "`quelvar service install` e depois inicie o serviço\n";
    return 1;
  }
  return resultado;
}

const CommandRegistration kService{
    Command{[](CLI::App& app, CommandContext& context, std::function<int()>& run) {
      CLI::App* service = app.add_subcommand(
          "service", "The program as a Windows service: started at boot without a logged-on user");
      service->require_subcommand(1);
      CLI::App* install = service->add_subcommand(
          "install", "Register the service (automatic start) on the settings folder (--dir)");
      CLI::App* uninstall =
          service->add_subcommand("uninstall", "Stop the service and remove its registration");
      CLI::App* executa = service->add_subcommand(
          "run", "What the service manager starts; not for the command line");
      run = [&context, install, uninstall, executa]() -> int {
        if (install->parsed()) return Registra(context);
        if (uninstall->parsed()) return Remove();
        if (executa->parsed()) return Executa(context);
        return 2;
      };
      return service;
    }}};

}  // namespace
}  // namespace quelvar::app
#endif
