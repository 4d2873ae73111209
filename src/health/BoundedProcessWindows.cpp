/*
 * Runs a command on Windows under a time limit. It creates pipes for the command's standard input
 * and combined output, an environment block holding the extra variables, and a job object that
 * ends the command and its descendants. The process starts suspended so that it joins the job
 * before it can start anything. The input is then written and the pipe closed, so the command sees
 * the end of its input. The loop drains output every 50 ms until the process ends or the deadline
 * passes, and the outcome is returned in a ProcessOutcome.
 */
#ifdef _WIN32
#include "health/BoundedProcess.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "common/Utf.h"

namespace quelvar::health {
namespace {

constexpr size_t kOutputKept = 2048;

// Owns one kernel handle.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return handle_; }
  HANDLE* put() { return &handle_; }
  // Closes any handle already held before taking the new one.
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  void Close() {
    // Both null and INVALID_HANDLE_VALUE are treated as holding nothing.
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring Wide(const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  // Copies the UTF-16 code units one by one into wchar_t, which is 16 bits on Windows.
  return std::wstring(text.begin(), text.end());
}

std::string LastError() {
  return "erro " + std::to_string(GetLastError());
}

bool SameName(const std::wstring& entry, const std::wstring& name) {
  // The entry must be longer than the name and have '=' right after it. So QUELVAR_IDREP matches
  // "quelvar_idrep=x" but not "QUELVAR_IDREPX=x".
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
  }
  return true;
}

// The inherited block with ours added; names match regardless of case there.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::wstring> names;
  for (const auto& [name, value] : extra) names.push_back(Wide(name));
  std::wstring block;
  if (wchar_t* inherited = GetEnvironmentStringsW()) {
    // The inherited block is a run of NUL-terminated entries ended by an empty one; each step
    // moves past an entry and its terminator.
    for (const wchar_t* entry = inherited; *entry; entry += wcslen(entry) + 1) {
      const std::wstring text(entry);
      bool replaced = false;
      for (const auto& name : names) replaced = replaced || SameName(text, name);
      if (!replaced) block += text + L'\0';
    }
    FreeEnvironmentStringsW(inherited);
  }
  for (const auto& [name, value] : extra) block += Wide(name) + L'=' + Wide(value) + L'\0';
  // The extra NUL ends the block as a whole.
  block += L'\0';
  return block;
}

void ReadAvailable(HANDLE pipe, std::string& output) {
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[512];
    DWORD n = 0;
    // A failed read or a zero-byte read ends the drain.
    if (!ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0) return;
    if (output.size() < kOutputKept) {
      output.append(buffer, std::min(static_cast<size_t>(n), kOutputKept - output.size()));
    }
  }
}

}  // namespace

ProcessOutcome RunBounded(const std::string& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          std::chrono::milliseconds limit) {
  ProcessOutcome outcome;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle in_read, in_write, out_read, out_write;
  if (!CreatePipe(in_read.put(), in_write.put(), &inheritable, 0) ||
      !CreatePipe(out_read.put(), out_write.put(), &inheritable, 0)) {
    outcome.error = LastError();
    return outcome;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(in_write.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);

  // The job ends the command and whatever it started when the limit runs out.
  Handle job;
  job.Reset(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // With KILL_ON_JOB_CLOSE, closing job when this function returns also ends whatever is still in
  // the job.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // If the job could not be created, the command still runs, but nothing it starts is tied to a
  // job.
  if (job.get()) {
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = out_write.get();
  // Started as written, with no cmd.exe in between: cmd.exe would expand a
  // %QUELVAR_...% variable into the command line before parsing it, so a
  // clock's description holding & | " would become commands. The clock's
  // texts reach the command only on its standard input and in its
  // environment, never in this line.
  std::wstring line = Wide(command);
  std::wstring env = EnvironmentBlock(environment);
  PROCESS_INFORMATION process{};
  // Handle inheritance is on so the child receives the pipe ends set in startup.
  // CREATE_UNICODE_ENVIRONMENT is needed because the block is made of wide characters.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, env.data(),
                      nullptr, &startup, &process)) {
    outcome.error = LastError();
    return outcome;
  }
  Handle process_handle, thread_handle;
  process_handle.Reset(process.hProcess);
  thread_handle.Reset(process.hThread);
  // Assigned before the thread resumes, so anything the command starts is already inside the job.
  if (job.get()) AssignProcessToJobObject(job.get(), process_handle.get());
  ResumeThread(thread_handle.get());
  outcome.started = true;
  // Our copies of the child's ends are closed, so only the child and what it starts hold them.
  in_read.Close();
  out_write.Close();

  // Small enough for the pipe's buffer: the write does not wait for a reader.
  DWORD written = 0;
  if (!input.empty()) {
    WriteFile(in_write.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  }
  in_write.Close();

  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Output is read before each wait, so a command that fills the pipe is not left waiting for a
    // reader.
    ReadAvailable(out_read.get(), outcome.output);
    if (WaitForSingleObject(process_handle.get(), 50) == WAIT_OBJECT_0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      if (job.get()) TerminateJobObject(job.get(), 1);
      // The process is also terminated directly, which covers a job that could not be created or
      // assigned.
      TerminateProcess(process_handle.get(), 1);
      // Waits up to 5 s for the process to end, so the final read follows its termination.
      WaitForSingleObject(process_handle.get(), 5000);
      outcome.timed_out = true;
      break;
    }
  }
  // A last drain picks up what was written just before the process ended.
  ReadAvailable(out_read.get(), outcome.output);
  DWORD code = 0;
  // exit_code stays -1 after a timeout or when the code cannot be read.
  if (!outcome.timed_out && GetExitCodeProcess(process_handle.get(), &code)) {
    outcome.exit_code = static_cast<int>(code);
  }
  return outcome;
}

}  // namespace quelvar::health
#endif
