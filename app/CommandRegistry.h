#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quelvar::app {

// What every command receives: the folder of SISTEMA.INI and the log files
// (the executable's folder, or --dir).
struct CommandContext {
  std::filesystem::path settings_folder;
};

// A subcommand of `quelvar`. Each command's unit registers itself with a
// static CommandRegistration, so main() needs no edit to gain one.
struct Command {
  // Adds the subcommand to the application; `run` is set on the command so
  // that main() can call it after parsing. It returns the exit status.
  std::function<CLI::App*(CLI::App& app, CommandContext& context, std::function<int()>& run)> setup;
};

std::vector<Command>& Commands();

struct CommandRegistration {
  explicit CommandRegistration(Command command) { Commands().push_back(std::move(command)); }
};

}  // namespace quelvar::app
