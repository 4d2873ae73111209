/*
 * Formats activity-log lines and appends them to a daily file named after the moment's local date.
 * AppendToLogFile drives the chain: LogFilePath picks the file, FormatLogLine builds a
 * "hh:mm:ss,mmm - " stamp plus the escaped text, EncodeLogFileText turns it into the platform's
 * bytes, and CRLF ends it. The path and the stamp both come from ToLocal on the same moment, so a
 * line always lands in the file of its stamp's local date.
 */
#include "host/log/LogLine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "common/LocalTime.h"
#include "common/Utf.h"
#include "host/log/LogFileEncoding.h"

namespace quelvar::host {
namespace {

struct LocalTime {
  std::tm fields{};
  int milliseconds = 0;
};

// floor keeps the remainder in 0..999 even before the epoch; 12:00:05.250 gives whole 12:00:05 and
// milliseconds 250.
LocalTime ToLocal(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto whole = floor<seconds>(moment);
  LocalTime local;
  local.milliseconds = static_cast<int>(duration_cast<milliseconds>(moment - whole).count());
  local.fields = LocalFields(whole);
  return local;
}

// C0 except TAB, DEL and C1; anything above 0x9F, surrogates included, passes through untouched.
bool IsEscaped(char16_t c) {
  return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::u16string EscapeControlCharacters(std::u16string_view text) {
  // Text with nothing to escape is returned as a plain copy.
  if (std::none_of(text.begin(), text.end(), IsEscaped)) return std::u16string(text);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string escaped;
  escaped.reserve(text.size() + 8);
  for (const char16_t c : text) {
    if (!IsEscaped(c)) {
      escaped += c;
    } else if (c == u'\r') {
      escaped += u"\\r";
    } else if (c == u'\n') {
      escaped += u"\\n";
    } else {
      escaped += u"\\x";
      // c is at most 0x9F here, so c >> 4 stays inside kHex; ESC (0x1B) becomes "\x1B".
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  return escaped;
}

std::u16string FormatLogLine(std::chrono::system_clock::time_point moment,
                             std::u16string_view text) {
  const LocalTime local = ToLocal(moment);
  // "hh:mm:ss,mmm - " is 15 characters, well inside the buffer.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d,%03d - ", local.fields.tm_hour,
                local.fields.tm_min, local.fields.tm_sec, local.milliseconds);
  return Utf8ToUtf16(stamp) + EscapeControlCharacters(text);
}

std::filesystem::path LogFilePath(const std::filesystem::path& folder,
                                  std::chrono::system_clock::time_point moment) {
  const LocalTime local = ToLocal(moment);
  char name[40];
  // tm_year counts from 1900 and tm_mon from 0: tm_year 124, tm_mon 1, tm_mday 29 give
  // log_2024-02-29.txt.
  std::snprintf(name, sizeof name, "log_%04d-%02d-%02d.txt", local.fields.tm_year + 1900,
                local.fields.tm_mon + 1, local.fields.tm_mday);
  return folder / name;
}

void AppendToLogFile(const std::filesystem::path& folder,
                     std::chrono::system_clock::time_point moment,
                     std::u16string_view text) noexcept {
  try {
    // Opened and closed for every line, so another program may read, move or
    // delete the file at any time and a crash loses nothing written.
    std::ofstream arquivo(LogFilePath(folder, moment), std::ios::binary | std::ios::app);
    // A file that cannot be opened drops the line; the catch below swallows anything thrown,
    // keeping noexcept.
    if (!arquivo) return;
    // Binary mode writes "\r\n" exactly as given on every platform.
    arquivo << EncodeLogFileText(FormatLogLine(moment, text)) << "\r\n";
  } catch (...) {
  }
}

}  // namespace quelvar::host
