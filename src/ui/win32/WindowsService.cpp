/*
 * Hosts the program as a Windows service and registers it with the service manager. RunService
 * stores the name and run function in file-level state, then hands the thread to the dispatcher,
 * which calls ServiceMain on a new thread. ServiceMain registers ControlHandler, reports start and
 * running, calls run and then reports stopped with its result. InstallService and UninstallService
 * work on the manager's database through handles that are closed on scope exit.
 */
#include "ui/win32/WindowsService.h"

#include <csignal>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/Mutex.h"
#include "common/SystemError.h"
#include "common/Utf.h"
#include "common/WinApi.h"
#include "ui/StopRequest.h"

namespace quelvar::ui::win32 {
namespace {

// The service manager calls plain functions: the state of the one service
// this process runs lives here. The status is reported from the service's
// thread and from the manager's control handler; the rest is set before the
// dispatcher starts the service or read after it returns.
Mutex status_lock;
SERVICE_STATUS_HANDLE status_handle GUARDED_BY(status_lock) = nullptr;
SERVICE_STATUS status GUARDED_BY(status_lock) = {};
const std::function<int()>* service_run = nullptr;
std::wstring service_name;
int service_result = -1;

// Once SERVICE_STOPPED has been reported, later reports are dropped, so a stop arriving after the
// run ended cannot reopen the status. Pending states bump the checkpoint: START_PENDING from the
// zeroed status sends checkpoint 1, and RUNNING or STOPPED reset it to 0.
void Report(DWORD state, DWORD wait_hint, int exit_code = 0) noexcept {
  MutexLock lock(status_lock);
  if (!status_handle || status.dwCurrentState == SERVICE_STOPPED) return;
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  // A nonzero result, for example 1, is reported as ERROR_SERVICE_SPECIFIC_ERROR with 1 as the
  // service-specific code; 0 reports NO_ERROR.
  status.dwWin32ExitCode = exit_code == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  status.dwServiceSpecificExitCode = static_cast<DWORD>(exit_code);
  status.dwWaitHint = wait_hint;
  status.dwCheckPoint =
      (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : status.dwCheckPoint + 1;
  SetServiceStatus(status_handle, &status);
}

DWORD WINAPI ControlHandler(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      // Reports the stop as pending before raising it, so the manager waits up to kStopWaitHint
      // while run reaches its next wait.
      Report(SERVICE_STOP_PENDING, static_cast<DWORD>(kStopWaitHint.count()));
      RequestStop(SIGTERM);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  {
    MutexLock lock(status_lock);
    status_handle = RegisterServiceCtrlHandlerExW(service_name.c_str(), ControlHandler, nullptr);
    // Without a status handle nothing can be reported, so run is never called and service_result
    // keeps -1.
    if (!status_handle) return;
  }
  Report(SERVICE_START_PENDING, 5000);
  Report(SERVICE_RUNNING, 0);
  // Starts at 1 so that an exception escaping run is reported with a nonzero exit code.
  int result = 1;
  try {
    result = (*service_run)();
  } catch (...) {
    // Whatever escaped the run, the manager must hear that the service ended.
  }
  service_result = result;
  Report(SERVICE_STOPPED, 0, result);
}

std::runtime_error SystemError(const char* what) {
  return quelvar::SystemError(what, GetLastError());
}

struct ServiceHandleCloser {
  void operator()(SC_HANDLE handle) const noexcept { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

ServiceHandle OpenManager() {
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) throw SystemError("Gerenciador de serviços indisponível");
  return manager;
}

}  // namespace

int RunService(const std::wstring& name, const std::function<int()>& run) {
  service_name = name;
  service_run = &run;
  // The table ends with a null entry, as the dispatcher requires; the name points into the
  // file-level copy, which outlives the call.
  SERVICE_TABLE_ENTRYW table[] = {{service_name.data(), ServiceMain}, {nullptr, nullptr}};
  // Blocks until the service has stopped; it fails at once when the process was not started by the
  // service manager.
  if (!StartServiceCtrlDispatcherW(table)) return -1;
  return service_result;
}

void InstallService(const ServiceDefinition& service) {
  const ServiceHandle manager = OpenManager();
  ServiceHandle handle(CreateServiceW(
      manager.get(), service.name.c_str(), service.display_name.c_str(), SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
      service.command_line.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  // An existing registration is reopened and rewritten with this definition, so installing twice
  // updates it rather than failing.
  if (!handle && GetLastError() == ERROR_SERVICE_EXISTS) {
    handle.reset(OpenServiceW(manager.get(), service.name.c_str(), SERVICE_ALL_ACCESS));
    if (!handle) throw SystemError("Serviço existente inacessível");
    if (!ChangeServiceConfigW(handle.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                              SERVICE_ERROR_NORMAL, service.command_line.c_str(), nullptr, nullptr,
                              nullptr, nullptr, nullptr, service.display_name.c_str())) {
      throw SystemError("Falha ao atualizar o serviço");
    }
  }
  if (!handle) throw SystemError("Falha ao registrar o serviço");

  // Copied because SERVICE_DESCRIPTIONW takes a non-const pointer.
  std::wstring description = service.description;
  SERVICE_DESCRIPTIONW text{description.data()};
  ChangeServiceConfig2W(handle.get(), SERVICE_CONFIG_DESCRIPTION, &text);
  // A run that ends with an error is started again, as systemd's
  // Restart=on-failure does on Linux. Optional: a manager without failure
  // actions still runs the service.
  SC_ACTION restart{SC_ACTION_RESTART, 60000};
  SERVICE_FAILURE_ACTIONSW actions{};
  // The failure count resets after a day without failures, 24 × 60 × 60 = 86400 seconds; the
  // single action restarts after 60000 ms.
  actions.dwResetPeriod = 24 * 60 * 60;
  actions.cActions = 1;
  actions.lpsaActions = &restart;
  ChangeServiceConfig2W(handle.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &actions);
}

void UninstallService(const std::wstring& name, std::chrono::milliseconds wait) {
  const ServiceHandle manager = OpenManager();
  const ServiceHandle handle(OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!handle) {
    if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return;
    throw SystemError("Serviço inacessível");
  }
  SERVICE_STATUS current{};
  // Waits only when the stop control was accepted; a service that is not running goes straight to
  // deletion.
  if (ControlService(handle.get(), SERVICE_CONTROL_STOP, &current)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (QueryServiceStatus(handle.get(), &current) &&
           current.dwCurrentState != SERVICE_STOPPED &&
           std::chrono::steady_clock::now() < deadline) {
      // Polls every 200 ms. The loop also ends when the status query fails or `wait` runs out, and
      // deletion proceeds either way.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // A service already marked for deletion counts as removed.
  if (!DeleteService(handle.get()) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
    throw SystemError("Falha ao remover o serviço");
  }
}

}  // namespace quelvar::ui::win32
