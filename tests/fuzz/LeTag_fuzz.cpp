// The tagged-text reader: it finds what the writer put in, whatever stands
// around it, and never invents text.
#include <algorithm>

#include "clock/LeTag.h"
#include "common/Utf.h"
#include "fuzz/FuzzInput.h"

using quelvar::clock::LeTag;

namespace {

std::u16string Upper(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = quelvar::fuzz::Parts(data, size, 4);
  const std::u16string texto = quelvar::Utf8ToUtf16(parts[0]);
  std::u16string tag = quelvar::Utf8ToUtf16(parts[1]);

  // Anything read is a stretch of the text, and the case of the tag's
  // letters A-Z does not matter.
  const std::u16string lido = LeTag(texto, tag);
  FUZZ_REQUIRE(lido.empty() || texto.find(lido) != std::u16string::npos);
  FUZZ_REQUIRE(LeTag(texto, Upper(tag)) == lido);

  // Written as the documents write it, a value comes back whole: the tag a
  // plain name, the value and what stands before it free of '<'.
  std::erase_if(tag, [](char16_t c) { return !IsNameChar(c); });
  if (tag.empty()) return 0;
  std::u16string antes = quelvar::Utf8ToUtf16(parts[2]);
  std::u16string valor = quelvar::Utf8ToUtf16(parts[3]);
  std::erase(antes, u'<');
  std::erase(valor, u'<');
  const std::u16string documento = antes + u"<" + tag + u">" + valor + u"</" + tag + u">" + texto;
  FUZZ_REQUIRE(LeTag(documento, tag) == valor);
  return 0;
}
