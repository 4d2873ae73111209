/*
 * Keeps only the ASCII digits of a text, in order, so "123.456-7" gives "1234567".
 */
#include "collect/SomenteNumeros.h"

namespace quelvar::collect {

std::u16string SomenteNumeros(std::u16string_view texto) {
  std::u16string digitos;
  for (char16_t c : texto) {
    if (c >= u'0' && c <= u'9') digitos.push_back(c);
  }
  return digitos;
}

}  // namespace quelvar::collect
