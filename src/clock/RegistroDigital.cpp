#include "clock/RegistroDigital.h"

#include <algorithm>
#include <string_view>

#include "clock/LeTag.h"

namespace quelvar::clock {

using namespace std::string_view_literals;

std::string ProblemaRegistroDigital(std::u16string_view linha) {
  if (!linha.starts_with(u"<digital>") || !linha.ends_with(u"</digital>")) {
    return "not a template record: it must begin with <digital> and end with </digital>";
  }
  // The record read by name must be the whole line: a closing tag in any
  // case before the end would cut it short or leave a second record behind.
  if (LeTag(linha, u"digital").size() != linha.size() - u"<digital></digital>"sv.size()) {
    return "a </digital> tag before the end of the line: one record per line";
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
