#pragma once

#include <string>
#include <string_view>

namespace quelvar {

// Case folding of the letters A-Z only. Names of settings, protocols, SQL
// keywords, parameters and tags compare without regard to case, while
// accented letters keep theirs: a folded text keeps every position of the
// original, and "É" matches only itself.

char16_t AsciiLower(char16_t c);
char16_t AsciiUpper(char16_t c);
std::u16string AsciiLower(std::u16string_view text);
std::u16string AsciiUpper(std::u16string_view text);

// Equal but for the case of A-Z.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace quelvar
