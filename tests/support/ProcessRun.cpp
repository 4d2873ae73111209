/*
 * Runs shell commands through popen with standard error merged into the captured output, reading
 * the pipe to its end before pclose gives the exit status; Quelvar builds such a command for the
 * executable named by QUELVAR_EXE. Compiled only off Windows.
 */
#include "support/ProcessRun.h"

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace quelvar::testing {

ProcessRun Execute(const std::string& command) {
  ProcessRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  // A child ended by a signal has no exit code, so the status is -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

ProcessRun Quelvar(const std::filesystem::path& folder, const std::string& arguments) {
  const char* exe = std::getenv("QUELVAR_EXE");
  if (!exe || !*exe) throw std::runtime_error("QUELVAR_EXE is not set (run through ctest)");
  return Execute(Quoted(exe) + " --dir " + Quoted(folder) + " " + arguments);
}

}  // namespace quelvar::testing
#endif
