/*
 * Calls each element's reader once, in order, and appends "<tag>value</tag>"; an empty span gives
 * an empty text.
 */
#include "clock/MontaDocumento.h"

namespace quelvar::clock {

std::u16string MontaDocumento(sdk::RepSdk& rep, std::span<const Elemento> elementos) {
  std::u16string documento;
  for (const auto& elemento : elementos) {
    const std::u16string valor = (rep.*elemento.leitor)();
    documento += u'<';
    documento += elemento.tag;
    documento += u'>';
    documento += valor;
    documento += u"</";
    documento += elemento.tag;
    documento += u'>';
  }
  return documento;
}

}  // namespace quelvar::clock
