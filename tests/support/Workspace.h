#pragma once

#include <filesystem>
#include <string>

namespace quelvar::testing {

// The repository's folder, from QUELVAR_SOURCE_DIR (set by CTest for every
// test). Throws std::runtime_error when it is not set.
std::filesystem::path SourceDir();

// A quelvar workspace in dir, made by scripts/make-workspace.sh: SISTEMA.INI
// (sqlite, debug 1, the simulator with the fleet file, by default the demo's)
// and the demo databases aplicacao.db and halvoret_afd.db. Throws
// std::runtime_error when the script fails.
void MakeWorkspace(const std::filesystem::path& dir, const std::filesystem::path& fleet = {});

// Appends one `key=value` line to the workspace's settings (its only section
// is [config]).
void AddSetting(const std::filesystem::path& dir, const std::string& line);

// One clock at a time, in the list's order, each line logged as it comes: for
// tests that read the log in that order.
inline void ServeOneClockAtATime(const std::filesystem::path& dir) {
  AddSetting(dir, "relogiossimultaneos=1");
}

}  // namespace quelvar::testing
