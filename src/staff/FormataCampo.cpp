#include <string>
#include <string_view>

#include "clock/TfQuelVar.h"
#include "staff/Texto.h"

namespace quelvar::clock {
namespace {

// The clock takes names of upper-case A-Z and spaces only. The cut comes
// before the filter, so a dropped character is not replaced from further on.
std::u16string SomenteLetrasEEspaco(std::u16string_view texto, size_t maximo) {
  const std::u16string cortado = staff::MaiusculasAscii(texto.substr(0, maximo));
  std::u16string resultado;
  for (char16_t c : cortado) {
    if (c == u' ' || (c >= u'A' && c <= u'Z')) resultado.push_back(c);
  }
  return resultado;
}

// The clock's password is exactly four digits.
std::u16string Senha(std::u16string_view valor) {
  const std::u16string cortado = staff::Apara(valor).substr(0, 4);
  std::u16string digitos;
  for (char16_t c : cortado) {
    if (c >= u'0' && c <= u'9') digitos.push_back(c);
  }
  return std::u16string(4 - digitos.size(), u'0') + digitos;
}

}  // namespace

std::u16string TfQuelVar::FormataCampo(std::u16string_view Campo, std::u16string_view Valor) const {
  const std::u16string tipo = staff::MaiusculasAscii(Campo);
  if (tipo == u"NOME") return SomenteLetrasEEspaco(Valor, 52);
  if (tipo == u"NOMEEXIBE") {
    std::u16string exibe = staff::Apara(Valor);
    if (const auto espaco = exibe.find(u' '); espaco != std::u16string::npos) {
      exibe.resize(espaco);
    }
    return SomenteLetrasEEspaco(exibe, 16);
  }
  if (tipo == u"SENHA") return Senha(Valor);
  return std::u16string(Valor);
}

}  // namespace quelvar::clock
