/*
 * Cleans up text values bound for the clock; upper-casing is handed to AsciiUpper.
 */
#include "staff/Texto.h"

#include "common/AsciiCase.h"

namespace quelvar::staff {

// An all-blank input gives an empty string, since inicio reaches fim.
std::u16string Apara(std::u16string_view texto) {
  size_t inicio = 0;
  size_t fim = texto.size();
  while (inicio < fim && texto[inicio] <= u' ') ++inicio;
  while (fim > inicio && texto[fim - 1] <= u' ') --fim;
  return std::u16string(texto.substr(inicio, fim - inicio));
}

std::u16string MaiusculasAscii(std::u16string_view texto) {
  return AsciiUpper(texto);
}

}  // namespace quelvar::staff
