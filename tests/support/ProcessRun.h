#pragma once

#include <filesystem>
#include <string>

namespace quelvar::testing {

// A finished command: its exit status (-1 when it did not end normally) and
// its standard output and error together.
struct ProcessRun {
  int status = -1;
  std::string output;
};

// Runs a shell command line and waits for it. Linux only.
ProcessRun Execute(const std::string& command);

// The path in single quotes, for a shell command line.
std::string Quoted(const std::filesystem::path& path);

// The real executable (QUELVAR_EXE, set by CTest) with --dir folder and the
// arguments, as written on a shell command line.
ProcessRun Quelvar(const std::filesystem::path& folder, const std::string& arguments);

}  // namespace quelvar::testing
