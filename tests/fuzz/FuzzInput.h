// Shared by the fuzz targets: splitting one input into parts, and a check
// that stops the run with the broken contract named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::fuzz {

// The input cut at each byte 0x01 into at most `count` parts (the last keeps
// the rest); missing parts are empty. Seeds write the separator as \x01.
inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size,
                                      std::size_t count) {
  std::vector<std::string> parts(count);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t cut = rest.find('\x01');
    if (cut == std::string_view::npos) {
      parts[i] = std::string(rest);
      return parts;
    }
    parts[i] = std::string(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  parts[count - 1] = std::string(rest);
  return parts;
}

// UTF-16 code units straight from the bytes, two by two (little-endian), so
// lone surrogates and every control character occur.
inline std::u16string CodeUnits(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return units;
}

// A broken contract: libFuzzer keeps the input that caused it.
#define FUZZ_REQUIRE(condition)                                                             \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: contract broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

}  // namespace quelvar::fuzz
