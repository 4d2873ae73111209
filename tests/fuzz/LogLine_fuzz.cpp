// A log line: whatever the text, one line with no character that could end
// it or drive a terminal, and every other character kept in order.
#include <chrono>

#include "fuzz/FuzzInput.h"
#include "host/log/LogLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvar;
  const std::u16string texto =
      fuzz::CodeUnits(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string linha = host::FormatLogLine(std::chrono::system_clock::now(), texto);
  std::u16string mantidos;
  for (const char16_t c : texto) {
    if (c == u'\t' || (c >= 0x20 && c < 0x7F) || c > 0x9F) mantidos += c;
  }
  std::u16string visiveis;
  for (const char16_t c : linha.substr(15)) {
    FUZZ_REQUIRE(c == u'\t' || (c >= 0x20 && c < 0x7F) || c > 0x9F);
    visiveis += c;
  }
  // Removing the escapes leaves exactly the characters that were kept.
  std::u16string sem_escapes;
  size_t t = 0;
  for (size_t i = 0; i < visiveis.size();) {
    const char16_t original = texto[t++];
    if (original == u'\t' || (original >= 0x20 && original < 0x7F) || original > 0x9F) {
      FUZZ_REQUIRE(visiveis[i] == original);
      sem_escapes += visiveis[i++];
    } else {
      FUZZ_REQUIRE(visiveis[i] == u'\\');
      i += (original == u'\r' || original == u'\n') ? 2 : 4;
    }
  }
  FUZZ_REQUIRE(t == texto.size());
  FUZZ_REQUIRE(sem_escapes == mantidos);
  return 0;
}
