/*
 * Scans the name unit by unit and fails at the first char16_t outside a–z, A–Z, 0–9 and '_'; an
 * empty name fails.
 */
#include "collect/IdentificadorSeguro.h"

namespace quelvar::collect {

bool IdentificadorSeguro(std::u16string_view nome) {
  if (nome.empty()) return false;
  for (char16_t c : nome) {
    const bool letra = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool digito = c >= u'0' && c <= u'9';
    if (!letra && !digito && c != u'_') return false;
  }
  return true;
}

}  // namespace quelvar::collect
