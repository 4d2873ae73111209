#include "clock/RegistroDigital.h"

#include <algorithm>

#include "clock/LeTag.h"

namespace quelvar::clock {
namespace {

size_t Ocorrencias(std::u16string_view texto, std::u16string_view procurado) {
  size_t total = 0;
  for (size_t p = texto.find(procurado); p != std::u16string_view::npos;
       p = texto.find(procurado, p + 1)) {
    ++total;
  }
  return total;
}

std::u16string Minusculas(std::u16string_view texto) {
  std::u16string copia(texto);
  for (auto& c : copia) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return copia;
}

}  // namespace

std::string ProblemaRegistroDigital(std::u16string_view linha) {
  if (!linha.starts_with(u"<digital>") || !linha.ends_with(u"</digital>")) {
    return "not a template record: it must begin with <digital> and end with </digital>";
  }
  const std::u16string minusculas = Minusculas(linha);
  if (Ocorrencias(minusculas, u"<digital>") != 1 || Ocorrencias(minusculas, u"</digital>") != 1) {
    return "more than one template record on one line";
  }
  if (linha.find_first_of(u"\r\n") != std::u16string_view::npos) {
    return "a line break inside the record";
  }
  const std::u16string pis = LeTag(linha, u"pis");
  if (pis.empty() ||
      !std::all_of(pis.begin(), pis.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return "the <pis> element must hold the employee's CPF, digits only";
  }
  if (LeTag(linha, u"dig1").empty() && LeTag(linha, u"dig2").empty()) {
    return "the record holds no template (<dig1> and <dig2> are both empty)";
  }
  return {};
}

}  // namespace quelvar::clock
