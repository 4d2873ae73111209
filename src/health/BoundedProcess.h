#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quelvar::health {

// How a command run under a time limit ended.
struct ProcessOutcome {
  bool started = false;    // false: the command could not be started (see error)
  bool timed_out = false;  // ended by us when the limit ran out
  int exit_code = -1;      // the shell's status when it ended by itself
  std::string output;      // the start of what it wrote on stdout and stderr
  std::string error;       // why it could not be started
};

// Runs `command` (through /bin/sh -c on Linux; on Windows started directly,
// without cmd.exe, so nothing expands %VARIABLES% or parses & | in it) with
// `input` on its standard input and the extra environment variables, and
// waits at most `limit`. A command still running then is ended
// with everything it started (its process group; its job object on Windows).
// Blocks the calling thread; callable from any thread.
ProcessOutcome RunBounded(const std::string& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          std::chrono::milliseconds limit);

}  // namespace quelvar::health
