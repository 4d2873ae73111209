#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvar::host {

// "hh:nn:ss,zzz - text": the local time of the moment (24-hour clock,
// milliseconds after a comma), then the text with its control characters
// escaped (see EscapeControlCharacters), so that whatever a clock, the
// database or a file puts in a text stays on its one line of the view and of
// the file and cannot move the reader's terminal.
std::u16string FormatLogLine(std::chrono::system_clock::time_point moment,
                             std::u16string_view text);

// The text with every control character but TAB written out: CR as \r, LF as
// \n, any other C0 character, DEL and the C1 range as \xHH (ESC is \x1B).
// Everything else, backslashes included, is kept as it is.
std::u16string EscapeControlCharacters(std::u16string_view text);

// The daily log file of the moment's local date: folder/log_yyyy-mm-dd.txt.
std::filesystem::path LogFilePath(const std::filesystem::path& folder,
                                  std::chrono::system_clock::time_point moment);

// Appends the formatted line to the daily log file of the moment, in the
// log file's encoding. Never fails: a log file that cannot be written never
// disturbs the run.
void AppendToLogFile(const std::filesystem::path& folder,
                     std::chrono::system_clock::time_point moment,
                     std::u16string_view text) noexcept;

}  // namespace quelvar::host
