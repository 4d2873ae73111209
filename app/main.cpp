#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandRegistry.h"
#include "ConsoleRun.h"
#include "common/ExecutablePath.h"
#include "external/database/odbc/OdbcLocale.h"
#ifdef _WIN32
#include "Win32Run.h"
#endif

int main(int argc, char** argv) {
  using namespace quelvar;
  // Before any thread starts: the locale is process-wide.
  db::odbc::EnsureUtf8CharacterType();

  CLI::App app{
      "Keeps the time-and-attendance application and its REP clocks in step: every few "
      "minutes, collects new punch records from each active clock and delivers the queued "
      "employee changes. Without a command it runs until SIGINT or SIGTERM."};
  app.set_version_flag("--version", "quelvar " QUELVAR_VERSION);
  app.fallthrough();

  std::string dir;
  app.add_option("--dir", dir,
                 "Folder of SISTEMA.INI and the log files (default: the executable's folder)");
  app::ConsoleRunOptions options;
  app.add_flag("--once", options.once,
               "Run one pass at once and exit: 0 when it ended with \"Tudo sincronizado\", 1 "
               "when the database connection failed or the pass was interrupted by an error");
  app.add_flag("--status", options.show_status, "Also print each change of the status line");
#ifdef _WIN32
  bool console = false;
  app.add_flag("--console", console,
               "Print the activity log on the console instead of showing the window");
#endif

  app::CommandContext context;
  struct Registered {
    CLI::App* command = nullptr;
    std::function<int()> run;
  };
  std::vector<Registered> registered(app::Commands().size());
  for (size_t i = 0; i < registered.size(); ++i) {
    registered[i].command = app::Commands()[i].setup(app, context, registered[i].run);
  }

  CLI11_PARSE(app, argc, argv);

  context.settings_folder =
      dir.empty() ? ExecutableFolder() : std::filesystem::absolute(std::filesystem::path(dir));
  for (auto& command : registered) {
    if (command.command && command.command->parsed() && command.run) return command.run();
  }
  options.settings_folder = context.settings_folder;
#ifdef _WIN32
  if (!console && !options.once) return app::RunWin32(options.settings_folder);
#endif
  return app::RunConsole(options);
}
