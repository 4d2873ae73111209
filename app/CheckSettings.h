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

// SISTEMA.INI itself, every key of it: the [config] section (and what was
// found instead), unknown or repeated keys, every key that fell back to its
// default and why, numbers the run does not use as written (with the value
// it uses instead), the status page's port and address, the connection keys
// (Protocol, the SQLite files, Password's Base64, keys the protocol ignores),
// the SDK and its fleet file, `cpfpadrao` with its check digits and the alert
// command's program. Never shows the password.
std::vector<CheckItem> CheckSettingsFile(const std::filesystem::path& folder);

}  // namespace quelvar::app
