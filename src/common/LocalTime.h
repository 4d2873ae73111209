#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// The calendar fields of a moment in the machine's local time zone (seconds
// truncated). Safe to call from any thread.
std::tm LocalFields(std::chrono::system_clock::time_point moment);

// "yyyy-mm-ddThh:mm:ss+hh:mm": the moment in local time with the zone's
// offset from UTC at that moment (ISO 8601), for whatever a program reads.
// Without the offset a reader in another zone, or a log collector, cannot
// place the time. Safe to call from any thread.
std::u16string IsoLocalTime(std::chrono::system_clock::time_point moment);

// The moment of a local time kept as text, "yyyy-mm-dd hh:mm:ss" (or with a
// "T" between date and time; anything after the seconds is ignored), as the
// health table keeps it; nothing when the text is empty or unreadable.
std::optional<std::chrono::system_clock::time_point> LocalMomentOf(std::u16string_view local_text);

// IsoLocalTime of a local time kept as text (see LocalMomentOf); the offset
// is the one the zone had then. Empty or
// unreadable text is returned unchanged, so "never" stays empty.
std::u16string IsoLocalTime(std::u16string_view local_text);

}  // namespace quelvar
