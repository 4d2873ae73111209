#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvar::layers {

// One include that reaches what its file may not use.
struct Violation {
  std::string file;     // relative to the repository, with '/'
  int line = 0;         // of the #include in `file`
  std::string include;  // as written
  std::string reached;  // the forbidden layer or platform header it leads to
};

// Reads every #include of src/, app/ and tests/ under `root` and returns the
// ones that lead, directly or through other headers of ours, to a layer the
// including file's layer may not use, or to a platform header that belongs to
// one backend folder only. A file under tests/<folder> obeys the rule of
// src/<folder>; app/ and the other test folders may use every layer.
std::vector<Violation> CheckIncludes(const std::filesystem::path& root);

// "file:line: #include "x" reaches y" for a failure message.
std::string Describe(const Violation& violation);

}  // namespace quelvar::layers
