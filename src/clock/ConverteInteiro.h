#pragma once

#include <cstdint>
#include <string_view>

namespace quelvar::clock {

// Converts a text to a 32-bit integer the way the clock's callers have always
// typed it: leading blanks, then either an optional sign and decimal digits,
// or a hexadecimal prefix ("$", "x", "0x", any case) and hexadecimal digits
// (up to 32 bits, taken as two's complement). Anything else, an empty text,
// trailing characters or a value out of range, throws std::invalid_argument.
std::int32_t ConverteInteiro(std::u16string_view texto);

}  // namespace quelvar::clock
