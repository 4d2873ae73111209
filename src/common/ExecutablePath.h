#pragma once

#include <filesystem>

namespace quelvar {

// The full path of the running executable; empty when the system cannot tell.
std::filesystem::path ExecutablePath();

// The folder of the running executable, where SISTEMA.INI and the log files
// live unless the command line names another folder. Falls back to the
// current folder when the system cannot tell.
std::filesystem::path ExecutableFolder();

}  // namespace quelvar
