#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quelvar::host {

// Keeps the folder's daily log files (log_yyyy-mm-dd.txt) to the last `days`
// days, today included, by the date in the file name: a file copied or
// touched later still goes when its day is old. Works on the first call of
// each local day; the calls in between cost nothing, so the pass may call it
// every time. One thread uses it.
class LogRetention {
 public:
  explicit LogRetention(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Removes what is due and returns the lines for the activity log: how many
  // files went, and each file that could not be removed (each only the first
  // time, so a file another program holds does not repeat every day). `days`
  // 0 or less keeps every file. Never throws.
  std::vector<std::u16string> Run(std::chrono::system_clock::time_point now, std::int32_t days);

 private:
  std::filesystem::path folder_;
  std::optional<std::chrono::sys_days> last_day_;
  std::set<std::filesystem::path> reported_;
};

// The local date of a log file's name, when it is one: "log_2024-02-29.txt".
std::optional<std::chrono::sys_days> LogFileDay(const std::filesystem::path& name);

}  // namespace quelvar::host
