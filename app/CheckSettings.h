#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvar::app {

// One line of `quelvar check`: what was looked at, how it came out, and for
// a problem what to change.
struct CheckItem {
  // kWarning: the pass runs, but part of it will fail or be skipped.
  enum class Result { kOk, kInfo, kWarning, kError };
  std::u16string item;
  Result result = Result::kOk;
  std::u16string text;
};

// SISTEMA.INI itself: the [config] section (and what was found instead),
// every key that fell back to its default and why, values that cannot be
// used as written, the SDK and its fleet file, and `cpfpadrao` with its
// check digits.
std::vector<CheckItem> CheckSettingsFile(const std::filesystem::path& folder);

}  // namespace quelvar::app
