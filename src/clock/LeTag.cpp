#include "clock/LeTag.h"

#include "common/AsciiCase.h"

namespace quelvar::clock {

std::u16string LeTag(std::u16string_view Texto, std::u16string_view Tag) {
  // Only A-Z fold, so every position of the copy is the same position in the
  // original and accented capitals match only themselves.
  const std::u16string texto = AsciiLower(Texto);
  const std::u16string tag = AsciiLower(Tag);
  const size_t abre = texto.find(u"<" + tag + u">");
  const size_t fecha = texto.find(u"</" + tag + u">");
  // A closing tag without an opening tag gives the empty text: the position
  // arithmetic would otherwise cut a fragment of whatever stands before it.
  if (abre == std::u16string::npos || fecha == std::u16string::npos) return {};
  const size_t inicio = abre + tag.size() + 2;
  if (fecha <= inicio || inicio >= Texto.size()) return {};
  return std::u16string(Texto.substr(inicio, fecha - inicio));
}

}  // namespace quelvar::clock
