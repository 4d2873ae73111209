/*
 * Converts between moments and local wall-clock text: IsoLocalTime writes ISO 8601 with the zone's
 * offset, and LocalMomentOf reads "YYYY-MM-DD HH:MM:SS" (or with T) back as a moment. The offset
 * is found by reading the local fields as if they were UTC and subtracting the true moment. The
 * text overload hands back any text it cannot read unchanged.
 */
#include "common/LocalTime.h"

#include <cstdio>
#include <cstdlib>

namespace quelvar {
namespace {

// Seconds the local zone is ahead of UTC for these local fields of `seconds`.
long OffsetSeconds(std::tm fields, std::time_t seconds) {
#ifdef _WIN32
  const std::time_t as_utc = _mkgmtime(&fields);
#else
  const std::time_t as_utc = timegm(&fields);
#endif
  // Example: at UTC-3 the real moment 12:00 UTC has local fields 09:00; read as UTC they are 10800
  // seconds earlier, giving -10800.
  return static_cast<long>(as_utc - seconds);
}

std::u16string Format(const std::tm& fields, long offset) {
  const char sign = offset < 0 ? '-' : '+';
  // The sign is kept apart so whole minutes split cleanly: -10800 gives 180 minutes, printed as
  // -03:00.
  const long minutes = std::labs(offset) / 60;
  char text[40];
  const int n =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                    fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                    fields.tm_min, fields.tm_sec, sign, minutes / 60, minutes % 60);
  // A negative snprintf result gives an empty text.
  return std::u16string(text, text + (n > 0 ? n : 0));
}

bool Digits(std::u16string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    value = value * 10 + (text[i] - u'0');
  }
  return true;
}

}  // namespace

std::tm LocalFields(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm fields{};
  // The reentrant forms: log lines and health rows are made on several threads.
#ifdef _WIN32
  localtime_s(&fields, &seconds);
#else
  localtime_r(&seconds, &fields);
#endif
  return fields;
}

std::u16string IsoLocalTime(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  const std::tm fields = LocalFields(moment);
  return Format(fields, OffsetSeconds(fields, seconds));
}

std::optional<std::chrono::system_clock::time_point> LocalMomentOf(std::u16string_view local_text) {
  // Only the first 19 characters are checked and read; anything after them, such as fractions or a
  // zone, is ignored.
  if (local_text.size() < 19 || local_text[4] != u'-' || local_text[7] != u'-' ||
      (local_text[10] != u' ' && local_text[10] != u'T') || local_text[13] != u':' ||
      local_text[16] != u':') {
    return std::nullopt;
  }
  int year, month, day, hour, minute, second;
  if (!Digits(local_text, 0, 4, year) || !Digits(local_text, 5, 2, month) ||
      !Digits(local_text, 8, 2, day) || !Digits(local_text, 11, 2, hour) ||
      !Digits(local_text, 14, 2, minute) || !Digits(local_text, 17, 2, second)) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;  // whether summer time applied then is the zone's to say
  const std::time_t seconds = std::mktime(&fields);
  // mktime's -1 means the fields could not be placed as a local time.
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

std::u16string IsoLocalTime(std::u16string_view local_text) {
  const auto moment = LocalMomentOf(local_text);
  return moment ? IsoLocalTime(*moment) : std::u16string(local_text);
}

}  // namespace quelvar
