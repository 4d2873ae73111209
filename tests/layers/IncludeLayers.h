#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvar::layers {

// What `Violation::reached` says of a folder that the layer table lacks.
inline constexpr const char* kNoLayer = "no layer";

// One include that reaches what its file may not use, or one folder whose
// files obey no rule because the layer table lacks it.
struct Violation {
  std::string file;     // relative to the repository, with '/'; the folder for kNoLayer
  int line = 0;         // of the #include in `file`; 0 for kNoLayer
  std::string include;  // as written; empty for kNoLayer
  std::string reached;  // the forbidden layer or platform header it leads to, or kNoLayer
};

// Reads every #include of src/, app/ and tests/ under `root` and returns the
// ones that lead, directly or through other headers of ours, to a layer the
// including file's layer may not use, or to a platform header that belongs to
// one backend folder only. A file under tests/<folder> obeys the rule of
// src/<folder>; app/ and the test folders that are no layer's suite (e2e,
// windows, support, ...) may use every layer. A folder of src/ or tests/
// that the table does not know is reported once, as kNoLayer.
std::vector<Violation> CheckIncludes(const std::filesystem::path& root);

// "file:line: #include "x" reaches y" for a failure message.
std::string Describe(const Violation& violation);

}  // namespace quelvar::layers
