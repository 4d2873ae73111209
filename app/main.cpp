/*
 * Parses the command line with CLI11 and either runs one registered command or keeps the two sides
 * in step until stopped. Each command's setup adds its subcommand and fills a run function before
 * parsing; --dir is then added to every subcommand, and all of them write the same string. After
 * parsing, the settings folder is resolved once and shared through the context. The first parsed
 * command with a run function then decides the exit status; otherwise the window (Windows, without
 * --console or --once) or the console loop runs.
 */
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandRegistry.h"
#include "ConsoleRun.h"
#include "common/ExecutablePath.h"
#include "external/database/odbc/OdbcLocale.h"
#include "external/sdk/SdkSelection.h"
#include "host/settings/SettingsFolder.h"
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
  // The first line stays "quelvar <version>", which scripts and installers read.
  app.set_version_flag("--version",
                       std::string("quelvar " QUELVAR_VERSION "\n") + sdk::EditionDescription());
  // Set before the commands are added, so their subcommands take it too: an option a subcommand
  // does not know is matched by the parent instead of rejected.
  app.fallthrough();

  std::string dir;
  const std::string dir_help =
      "Folder of SISTEMA.INI and the log files; without it, $QUELVAR_DIR, else "
#ifndef _WIN32
      "/var/lib/quelvar for the installed program (/usr/bin/quelvar), else "
#endif
      "the executable's folder";
  app.add_option("--dir", dir, dir_help)->type_name("DIR");
  app::ConsoleRunOptions options;
  app.add_flag("--once", options.once,
               "Run one pass at once and exit: 0 when it ended with \"Tudo sincronizado\" "
               "and no clock failed, 2 when it ended so but a clock failed, 1 when the "
               "database connection failed or the pass was interrupted by an error, "
               "128 + the signal when SIGINT or SIGTERM stopped it");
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

  // Every command's help lists --dir, wherever on the line it is given.
  const std::function<void(CLI::App&)> add_dir = [&](CLI::App& parent) {
    for (CLI::App* command : parent.get_subcommands({})) {
      command->add_option("--dir", dir, dir_help)->type_name("DIR");
      add_dir(*command);
    }
  };
  add_dir(app);

  CLI11_PARSE(app, argc, argv);

  // Runs after parsing, so --dir given anywhere counts; getenv gives null when the variable is
  // unset.
  context.settings_folder = host::ResolveSettingsFolder(dir, std::getenv(host::kVariavelPasta),
                                                        host::InstalledFolder(), ExecutablePath());
  for (auto& command : registered) {
    if (command.command && command.command->parsed() && command.run) return command.run();
  }
  options.settings_folder = context.settings_folder;
#ifdef _WIN32
  // --once always runs on the console, even on Windows.
  if (!console && !options.once) return app::RunWin32(options.settings_folder);
#endif
  return app::RunConsole(options);
}
