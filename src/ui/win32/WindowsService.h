#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace quelvar::ui::win32 {

// The program as a Windows service, and its registration with the service
// manager.
//
// Threads: RunService makes the calling (main) thread the service manager's
// dispatcher; the control handler runs there. `run` runs on the thread the
// dispatcher starts for the service. The two share only the service status
// (behind a lock in the .cpp) and the stop request, which the handler makes
// with ui::RequestStop (thread-safe): `run` sees it at its next wait and
// returns, and only then is the service reported stopped.

// How long the service manager is told a stop may take: a run ends at its
// next wait, within a clock exchange or statement.
inline constexpr std::chrono::milliseconds kStopWaitHint{15000};

struct ServiceDefinition {
  std::wstring name;          // the service's key, e.g. for `sc stop`
  std::wstring display_name;  // shown in the Services console
  std::wstring description;
  std::wstring command_line;  // the executable (quoted) and its arguments
};

// Runs `run` as the service `name`: reports it running, calls `run`, then
// reports it stopped with run's result as the service-specific exit code (0:
// a normal stop). Returns that result, or -1 when the process was not
// started by the service manager (nothing ran then).
int RunService(const std::wstring& name, const std::function<int()>& run);

// Registers the service to start at boot as LocalSystem, restarted by the
// manager a minute after a failure; an existing registration is updated to
// this definition. Throws std::runtime_error with the system's message.
void InstallService(const ServiceDefinition& service);

// Stops the service when it runs (waiting up to `wait` for it to report
// stopped) and removes its registration. A service that is not registered
// is not an error. Throws std::runtime_error with the system's message.
void UninstallService(const std::wstring& name, std::chrono::milliseconds wait);

}  // namespace quelvar::ui::win32
