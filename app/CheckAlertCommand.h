#pragma once

#include <string_view>

#include "CheckSettings.h"

namespace quelvar::app {

// `comandoalerta`: whether the program its command line starts is found and
// executable, looked up as the system's shell would (/bin/sh on Linux,
// cmd.exe on Windows) in this process's PATH. A missing program is a warning:
// the pass runs, but every alert fails. Commands the shell runs itself and
// programs named through a variable are taken as they are.
CheckItem CheckAlertCommand(std::u16string_view command);

}  // namespace quelvar::app
