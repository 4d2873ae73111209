#pragma once

#include <string_view>

namespace quelvar::sdk::simulator {

// Brazilian document numbers as a clock validates them: exactly the given
// number of ASCII digits, the last ones being the check digits.
bool IsCpf(std::u16string_view text);   // 11 digits, two mod-11 check digits
bool IsPis(std::u16string_view text);   // 11 digits, one mod-11 check digit
bool IsCnpj(std::u16string_view text);  // 14 digits, two mod-11 check digits

// True when the text is non-empty and holds only the digits 0-9.
bool AllDigits(std::u16string_view text);

}  // namespace quelvar::sdk::simulator
