#pragma once

#include <chrono>
#include <ctime>

namespace quelvar {

// The calendar fields of a moment in the machine's local time zone (seconds
// truncated). Safe to call from any thread.
std::tm LocalFields(std::chrono::system_clock::time_point moment);

}  // namespace quelvar
