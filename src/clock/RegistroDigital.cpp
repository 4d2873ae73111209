#include "clock/RegistroDigital.h"

#include <algorithm>
#include <string_view>

#include "clock/LeTag.h"

namespace quelvar::clock {

using namespace std::string_view_literals;

std::string ProblemaRegistroDigital(std::u16string_view linha) {
  if (!linha.starts_with(u"<digital>") || !linha.ends_with(u"</digital>")) {
    return "não é um registro de digitais: ele começa com <digital> e termina com </digital>";
  }
  // The record read by name must be the whole line: a closing tag in any
  // case before the end would cut it short or leave a second record behind.
  if (LeTag(linha, u"digital").size() != linha.size() - u"<digital></digital>"sv.size()) {
    return "uma marca </digital> antes do fim da linha: um registro por linha";
  }
  if (linha.find_first_of(u"\r\n") != std::u16string_view::npos) {
    return "uma quebra de linha dentro do registro";
  }
  const std::u16string pis = LeTag(linha, u"pis");
  if (pis.empty() ||
      !std::all_of(pis.begin(), pis.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return "o elemento <pis> deve trazer o CPF do empregado, só algarismos";
  }
  if (LeTag(linha, u"dig1").empty() && LeTag(linha, u"dig2").empty()) {
    return "o registro não tem digital (<dig1> e <dig2> vazios)";
  }
  return {};
}

}  // namespace quelvar::clock
