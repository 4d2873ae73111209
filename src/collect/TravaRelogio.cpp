#include "collect/TravaRelogio.h"

namespace quelvar::collect {

std::u16string NomeTrava(std::u16string_view idrep) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string nome = u"quelvar_rep_";
  for (const char16_t c : idrep) {
    const bool simples =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (simples) {
      nome += c;
      continue;
    }
    nome += u'_';
    for (int deslocamento = 12; deslocamento >= 0; deslocamento -= 4) {
      nome += kHex[(c >> deslocamento) & 0xF];
    }
  }
  return nome;
}

}  // namespace quelvar::collect
