/*
 * Validates Brazilian CPF, PIS and CNPJ numbers by exact length, digit-only content and mod-11
 * check digits computed over the leading digits. Each validator runs AllDigits first, so the
 * weighted sums only ever see values 0 to 9.
 */
#include "external/sdk/simulator/CheckDigits.h"

#include <initializer_list>

namespace quelvar::sdk::simulator {
namespace {

int Digit(char16_t c) {
  // Meaningful only for '0' to '9'; callers check AllDigits before any digit is read.
  return c - u'0';
}

// The mod-11 digit used by CNPJ and PIS: remainders 0 and 1 give 0.
int Mod11Digit(std::u16string_view digits, std::initializer_list<int> weights) {
  int sum = 0;
  size_t i = 0;
  // Reads one digit per weight, so the weights fix how many leading digits count: 10 for PIS, then
  // 12 and 13 for the two CNPJ digits.
  for (int w : weights) sum += Digit(digits[i++]) * w;
  const int rest = sum % 11;
  // A sum of 100 leaves 1, giving 0; a sum of 105 leaves 6, giving 5.
  return rest < 2 ? 0 : 11 - rest;
}

}  // namespace

bool AllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

bool IsCpf(std::u16string_view text) {
  if (text.size() != 11 || !AllDigits(text)) return false;
  for (int check = 0; check < 2; ++check) {
    const int len = 9 + check;
    int sum = 0;
    // Weights fall from len+1 to 2, so 10..2 for the first digit and 11..2 for the second, which
    // also weighs the first check digit.
    for (int i = 0; i < len; ++i) sum += Digit(text[i]) * (len + 1 - i);
    // sum*10 % 11 ranges 0..10, and the last % 10 turns 10 into 0; a sum of 295 gives 2950 % 11 =
    // 2.
    if ((sum * 10) % 11 % 10 != Digit(text[len])) return false;
  }
  return true;
}

bool IsPis(std::u16string_view text) {
  if (text.size() != 11 || !AllDigits(text)) return false;
  return Mod11Digit(text, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digit(text[10]);
}

bool IsCnpj(std::u16string_view text) {
  if (text.size() != 14 || !AllDigits(text)) return false;
  return Mod11Digit(text, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digit(text[12]) &&
         Mod11Digit(text, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digit(text[13]);
}

}  // namespace quelvar::sdk::simulator
