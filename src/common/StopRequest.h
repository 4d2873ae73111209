#pragma once

namespace quelvar {

// A request to end the run, as a signal handler makes it. Only a flag is set
// there; the run ends at the next point where no statement or clock exchange
// is in progress (the event loop between ticks, or a message-processing step),
// and every wait (a clock's poll, a database's busy wait) looks at it; a
// database statement blocked for long is cut short where the backend allows.
// Safe to call from a signal handler and from any thread.
void RequestStop(int reason) noexcept;
bool StopRequested() noexcept;
// The reason given to RequestStop (a signal number), 0 when none was made.
int StopReason() noexcept;

}  // namespace quelvar
