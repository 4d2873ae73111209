#pragma once

#include <string>
#include <string_view>

namespace quelvar::host {

// Decodes Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/"). Every
// other character, the fill character "=" and line breaks included, is
// skipped, so a value broken into lines decodes like the unbroken one. A
// final group of two or three characters gives one or two bytes; a single
// leftover character gives none.
std::string DecodeBase64(std::u16string_view text);

// The decoded bytes read as UTF-8 text (broken sequences become U+FFFD).
std::u16string DecodeBase64Text(std::u16string_view text);

}  // namespace quelvar::host
