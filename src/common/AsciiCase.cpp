/*
 * Folds case for the ASCII letters only, one UTF-16 unit at a time, so a folded text always has
 * the original's length and positions.
 */
#include "common/AsciiCase.h"

#include <algorithm>

namespace quelvar {

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = AsciiLower(c);
  return folded;
}

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = AsciiUpper(c);
  return folded;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  // The four-iterator form makes texts of different lengths unequal instead of reading past the
  // shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace quelvar
