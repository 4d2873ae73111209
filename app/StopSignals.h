#pragma once

namespace quelvar::app {

// SIGINT and SIGTERM become a stop request (ui::RequestStop), seen by the run
// at its next wait or poll; a second one ends the process at once, for a
// clock call that hangs. A reader of the output that goes away (SIGPIPE) does
// not end the run: its lines still reach the log file.
void InstallStopSignals();

}  // namespace quelvar::app
