/*
 * Parses the integer text a clock caller typed. It skips leading blanks, then uses the first
 * character to choose hexadecimal or a signed decimal, and adds up the digits in 64 bits, checking
 * the range after each one.
 */
#include "clock/ConverteInteiro.h"

#include <stdexcept>
#include <string>

#include "common/Utf.h"

namespace quelvar::clock {
namespace {

int ValorHexa(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

[[noreturn]] void Invalido(std::u16string_view texto) {
  throw std::invalid_argument("'" + Utf16ToUtf8(texto) + "' não é um valor inteiro válido");
}

}  // namespace

std::int32_t ConverteInteiro(std::u16string_view texto) {
  size_t i = 0;
  while (i < texto.size() && texto[i] == u' ') ++i;
  bool negativo = false;
  bool hexa = false;
  if (i < texto.size()) {
    const char16_t c = texto[i];
    if (c == u'$' || c == u'x' || c == u'X') {
      hexa = true;
      ++i;
    } else if (c == u'0' && i + 1 < texto.size() &&
               (texto[i + 1] == u'x' || texto[i + 1] == u'X')) {
      hexa = true;
      i += 2;
    } else if (c == u'-' || c == u'+') {
      negativo = c == u'-';
      ++i;
    }
  }
  if (i >= texto.size()) Invalido(texto);

  std::uint64_t valor = 0;
  // A negative decimal may reach 2147483648, so "-2147483648" is accepted, while hexadecimal may
  // fill all 32 bits.
  const std::uint64_t limite = hexa ? 0xFFFFFFFFull : (negativo ? 2147483648ull : 2147483647ull);
  for (; i < texto.size(); ++i) {
    const int digito =
        hexa ? ValorHexa(texto[i]) : (texto[i] >= u'0' && texto[i] <= u'9' ? texto[i] - u'0' : -1);
    if (digito < 0) Invalido(texto);
    valor = valor * (hexa ? 16 : 10) + static_cast<std::uint64_t>(digito);
    // Checking after every digit keeps valor at most limite*16+15, far below 64-bit overflow.
    if (valor > limite) Invalido(texto);
  }
  // Hexadecimal is taken as two's complement: "$FFFFFFFF" gives 4294967295, which becomes -1.
  if (hexa) return static_cast<std::int32_t>(static_cast<std::uint32_t>(valor));
  // Negating in 64 bits lets 2147483648 become INT32_MIN without overflow.
  return negativo ? static_cast<std::int32_t>(-static_cast<std::int64_t>(valor))
                  : static_cast<std::int32_t>(valor);
}

}  // namespace quelvar::clock
