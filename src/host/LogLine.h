#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvar::host {

// "hh:nn:ss,zzz - text": the local time of the moment (24-hour clock,
// milliseconds after a comma), then the text.
std::u16string FormatLogLine(std::chrono::system_clock::time_point moment,
                             std::u16string_view text);

// The daily log file of the moment's local date: folder/log_yyyy-mm-dd.txt.
std::filesystem::path LogFilePath(const std::filesystem::path& folder,
                                  std::chrono::system_clock::time_point moment);

}  // namespace quelvar::host
