#pragma once

#include <filesystem>

namespace quelvar::testing {

// The repository's folder, from QUELVAR_SOURCE_DIR (set by CTest for every
// test). Throws std::runtime_error when it is not set.
std::filesystem::path SourceDir();

// A quelvar workspace in dir, made by scripts/make-workspace.sh: SISTEMA.INI
// (sqlite, debug 1, the simulator with the fleet file, by default the demo's)
// and the demo databases aplicacao.db and halvoret_afd.db. Throws
// std::runtime_error when the script fails.
void MakeWorkspace(const std::filesystem::path& dir, const std::filesystem::path& fleet = {});

}  // namespace quelvar::testing
