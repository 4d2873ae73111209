#pragma once

#include <filesystem>

namespace quelvar::app {

struct ConsoleRunOptions {
  std::filesystem::path settings_folder;  // SISTEMA.INI and the log files
  bool once = false;                      // one pass at once, then exit
  bool show_status = false;               // print the status line's changes too
};

// Runs the main window with the console front end. Without `once`: passes on
// the timer schedule until SIGINT or SIGTERM, exit status 0. With `once`: one
// pass at once; 0 when it reached "Tudo sincronizado" with every clock served
// without failure, 2 when it reached it but a clock failed, 1 when the
// connection failed or an exception escaped it, 128 + the signal when a stop
// request ended it. A stop request takes effect between two statements, never
// inside one.
int RunConsole(const ConsoleRunOptions& options);

}  // namespace quelvar::app
