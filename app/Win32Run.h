#pragma once

#include <filesystem>

namespace quelvar::app {

// Runs the main window with the Win32 front end (Windows only): the main
// window and the clock windows on screen, passes on the timer schedule, until
// the operator closes the main window. Returns the exit status.
int RunWin32(const std::filesystem::path& settings_folder);

}  // namespace quelvar::app
