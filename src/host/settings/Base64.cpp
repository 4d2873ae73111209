/*
 * Decodes Base64 by shifting each character's six bits into a buffer and emitting a byte whenever
 * eight bits are pending; DecodeBase64Text reads the bytes as UTF-8.
 */
#include "host/settings/Base64.h"

#include "common/Utf.h"

namespace quelvar::host {
namespace {

int SextetOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

}  // namespace

std::string DecodeBase64(std::u16string_view text) {
  std::string bytes;
  unsigned int buffer = 0;
  int bits = 0;
  for (char16_t c : text) {
    const int sextet = SextetOf(c);
    if (sextet < 0) continue;
    buffer = (buffer << 6) | static_cast<unsigned int>(sextet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The mask drops bits already emitted that stay in buffer. Two characters give 12 bits: one
      // byte, and 4 bits that are never emitted.
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

std::u16string DecodeBase64Text(std::u16string_view text) {
  return Utf8ToUtf16(DecodeBase64(text));
}

}  // namespace quelvar::host
