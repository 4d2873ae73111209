#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quelvar {

// The one place where text changes encoding. Inside the system every text is
// UTF-16; UTF-8 appears only at the edges (console, log file, settings bytes,
// fleet files, exception messages).

// Converts UTF-8 to UTF-16. Invalid byte sequences become U+FFFD, so text read
// from an outside file can always be shown.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Converts UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Shorthand for literals and tests: u"..." is preferred where possible.
inline std::u16string U16(std::string_view utf8) {
  return Utf8ToUtf16(utf8);
}

// The message of any exception as UTF-16, for the activity log. Our own
// exception types carry UTF-8 messages in what().
std::u16string MessageOf(const std::exception& error);

// Decimal text of an integer, as UTF-16.
std::u16string ToU16(long long value);

}  // namespace quelvar
