#pragma once

#include <string>

namespace quelvar::app {

// SIGINT and SIGTERM become a stop request (ui::RequestStop), seen by the run
// at its next wait or poll; a second one ends the process at once, for a
// clock call that hangs. A reader of the output that goes away (SIGPIPE) does
// not end the run: its lines still reach the log file.
void InstallStopSignals();

// Why the run is ending, for its last log line: "parada solicitada
// (SIGTERM)", with the signal's name when one made the request.
std::u16string StopSignalText();

}  // namespace quelvar::app
