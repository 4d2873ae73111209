/*
 * Deletes daily log files whose name date falls before the retention window, doing the work at
 * most once per local day. Run turns now into a local day, compares it with last_day_, then walks
 * the folder's top level, parses each name with LogFileDay and removes the old ones, returning
 * lines for the log. reported_ holds the paths whose removal failed, so each is reported once
 * until it is removed.
 */
#include "host/log/LogRetention.h"

#include <ctime>
#include <system_error>

#include "common/LocalTime.h"
#include "common/Utf.h"

namespace quelvar::host {
namespace {

// Built from local calendar fields, so the day changes at local midnight, not at UTC midnight.
std::chrono::sys_days LocalDay(std::chrono::system_clock::time_point moment) {
  const std::tm fields = LocalFields(moment);
  return std::chrono::year{fields.tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(fields.tm_mday)};
}

bool Digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // An empty field is not a number.
  return !text.empty();
}

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::optional<std::chrono::sys_days> LogFileDay(const std::filesystem::path& name) {
  // Compared byte for byte: the names the program writes are ASCII.
  const std::string text = name.filename().string();
  // log_yyyy-mm-dd.txt
  if (text.size() != 18 || !text.starts_with("log_") || !text.ends_with(".txt") || text[8] != '-' ||
      text[11] != '-') {
    return std::nullopt;
  }
  const std::string_view view(text);
  // Fixed positions of log_yyyy-mm-dd.txt: 18 characters, year at 4..7, month at 9..10, day at
  // 12..13.
  const std::string_view year = view.substr(4, 4), month = view.substr(9, 2),
                         day = view.substr(12, 2);
  if (!Digits(year) || !Digits(month) || !Digits(day)) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{Number(year)},
                                         std::chrono::month{static_cast<unsigned>(Number(month))},
                                         std::chrono::day{static_cast<unsigned>(Number(day))}};
  // Impossible dates are refused: log_2023-02-29.txt and a month of 00 both give nullopt.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date};
}

std::vector<std::u16string> LogRetention::Run(std::chrono::system_clock::time_point now,
                                              std::int32_t days) {
  std::vector<std::u16string> lines;
  // Returns before last_day_ is touched, so raising days later still works the same day.
  if (days <= 0) return lines;
  try {
    const std::chrono::sys_days today = LocalDay(now);
    if (last_day_ == today) return lines;
    // The day is marked done before the folder is read, so an unreadable folder is not tried again
    // until the next local day.
    last_day_ = today;
    // days 3 on 2024-03-10 gives 03-08: files of 03-08 to 03-10 stay, 03-07 and older go.
    const std::chrono::sys_days oldest_kept = today - std::chrono::days{days - 1};

    std::error_code error;
    std::filesystem::directory_iterator entries(folder_, error);
    if (error) return lines;  // no folder, no log files
    int removed = 0;
    // A failing step of the iteration throws filesystem_error, which the std::exception handler
    // below turns into a line.
    for (const auto& entry : entries) {
      const auto day = LogFileDay(entry.path());
      if (!day || *day >= oldest_kept) continue;
      // Never recursive: a folder that happens to bear such a name and holds
      // something is not ours to empty.
      if (std::filesystem::remove(entry.path(), error)) {
        ++removed;
        // Forgotten once gone, so a later file of the same name that fails is reported again.
        reported_.erase(entry.path());
      } else if (error && reported_.insert(entry.path()).second) {
        lines.push_back(u"Não foi possível remover o arquivo de log " +
                        entry.path().filename().u16string() + u": " + Utf8ToUtf16(error.message()));
      }
    }
    if (removed > 0) {
      lines.push_back(u"Arquivos de log com mais de " + ToU16(days) + u" dias removidos: " +
                      ToU16(removed));
    }
  } catch (const std::exception& e) {
    lines.push_back(u"Falha ao remover arquivos de log antigos: " + MessageOf(e));
  } catch (...) {
    // Retention is housekeeping: nothing it meets may stop the pass.
  }
  return lines;
}

}  // namespace quelvar::host
