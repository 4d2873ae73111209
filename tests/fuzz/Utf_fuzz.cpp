// The one conversion unit: every text converts, sound text round-trips, and
// only what cannot be represented becomes U+FFFD.
#include "common/Utf.h"
#include "fuzz/FuzzInput.h"

namespace {

bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The UTF-16 text with every unpaired surrogate replaced by U+FFFD.
std::u16string Paired(std::u16string_view text) {
  std::u16string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const bool high = out[i] >= 0xD800 && out[i] <= 0xDBFF;
    if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (IsSurrogate(out[i])) {
      out[i] = u'\uFFFD';
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvar;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Bytes read as UTF-8 give sound UTF-16, which converts back and forth
  // unchanged; sound UTF-8 comes back byte for byte.
  const std::u16string lido = Utf8ToUtf16(bytes);
  FUZZ_REQUIRE(Paired(lido) == lido);
  const std::string escrito = Utf16ToUtf8(lido);
  FUZZ_REQUIRE(Utf8ToUtf16(escrito) == lido);
  if (lido.find(u'\uFFFD') == std::u16string::npos) FUZZ_REQUIRE(escrito == bytes);

  // Any code units: lone surrogates become U+FFFD and nothing else changes.
  const std::u16string unidades = fuzz::CodeUnits(bytes);
  FUZZ_REQUIRE(Utf8ToUtf16(Utf16ToUtf8(unidades)) == Paired(unidades));
  return 0;
}
