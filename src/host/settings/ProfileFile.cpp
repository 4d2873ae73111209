/*
 * Reads values from an INI-style profile file, parsing it afresh on every call. Each query reads
 * the whole file as UTF-8 with a leading byte-order mark removed, walks it line by line with
 * blanks trimmed, and matches section and key names ignoring ASCII case. Only the first section of
 * a name is searched, and its first matching key wins. A missing or unreadable file reads as
 * empty: defaults, no sections, no keys. ParseProfileInteger turns a value into a 32-bit integer,
 * decimal or hexadecimal.
 */
#include "host/settings/ProfileFile.h"

#include <fstream>
#include <iterator>

#include "common/AsciiCase.h"
#include "common/Utf.h"

namespace quelvar::host {
namespace {

bool IsBlank(char16_t c) {
  // Newline is not a blank: lines are split on it first, and Trim then removes the '\r' a CRLF
  // file leaves.
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The file as text, or nothing when it cannot be read.
std::optional<std::u16string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return Utf8ToUtf16(bytes);
}

// The raw value of the first matching key of the first matching section.
std::optional<std::u16string_view> FindValue(std::u16string_view text, std::u16string_view section,
                                             std::u16string_view key) {
  bool in_section = false;
  bool section_seen = false;
  while (!text.empty()) {
    const size_t end = text.find(u'\n');
    std::u16string_view line = Trim(text.substr(0, end));
    // The last line need not end in '\n': npos ends the walk after it.
    text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);

    if (line.starts_with(u'[')) {
      const size_t close = line.find(u']');
      // A header without ']' takes the rest of the line as its name: "[Geral" names "Geral".
      const auto name =
          Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1));
      // Only the first section of a name counts.
      if (in_section) return std::nullopt;
      // section_seen keeps a repeated section of the same name from being entered again.
      in_section = !section_seen && EqualsIgnoringAsciiCase(name, section);
      section_seen = section_seen || in_section;
      continue;
    }
    if (!in_section) continue;
    const size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    // The value is everything after the first '=', so "a=b=c" read as key "a" gives "b=c".
    if (EqualsIgnoringAsciiCase(Trim(line.substr(0, equals)), key)) return line.substr(equals + 1);
  }
  return std::nullopt;
}

}  // namespace

std::u16string ProfileFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view default_value) const {
  const auto text = ReadWholeFile(path_);
  std::optional<std::u16string_view> found;
  if (text) found = FindValue(*text, section, key);
  if (!found) return std::u16string(default_value);
  std::u16string_view value = Trim(*found);
  // Only matching quotes are removed: 'x' gives x, but a value opening with ' and closing with "
  // is kept whole.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  // Values longer than kMaxValueLength are cut to that length.
  return std::u16string(value.substr(0, kMaxValueLength));
}

std::vector<std::u16string> ProfileFile::Sections() const {
  std::vector<std::u16string> names;
  const auto text = ReadWholeFile(path_);
  if (!text) return names;
  std::u16string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find(u'\n');
    const std::u16string_view line = Trim(rest.substr(0, end));
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    if (!line.starts_with(u'[')) continue;
    const size_t close = line.find(u']');
    names.emplace_back(
        Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1)));
  }
  return names;
}

std::vector<std::u16string> ProfileFile::Keys(std::u16string_view section) const {
  std::vector<std::u16string> names;
  const auto text = ReadWholeFile(path_);
  if (!text) return names;
  std::u16string_view rest = *text;
  bool in_section = false;
  bool section_seen = false;
  while (!rest.empty()) {
    const size_t end = rest.find(u'\n');
    const std::u16string_view line = Trim(rest.substr(0, end));
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    if (line.starts_with(u'[')) {
      // Only the first section of a name counts, as in FindValue.
      if (in_section) break;
      const size_t close = line.find(u']');
      in_section =
          !section_seen &&
          EqualsIgnoringAsciiCase(
              Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1)),
              section);
      section_seen = section_seen || in_section;
      continue;
    }
    const size_t equals = line.find(u'=');
    if (in_section && equals != std::u16string_view::npos) {
      // Keys come in file order, repeated ones included.
      names.emplace_back(Trim(line.substr(0, equals)));
    }
  }
  return names;
}

bool ProfileFile::HasKey(std::u16string_view section, std::u16string_view key) const {
  const auto text = ReadWholeFile(path_);
  return text && FindValue(*text, section, key).has_value();
}

std::int32_t ProfileFile::ReadInteger(std::u16string_view section, std::u16string_view key,
                                      std::int32_t default_value) const {
  // A missing, empty or unparsable value gives the default.
  return ParseProfileInteger(ReadString(section, key, u"")).value_or(default_value);
}

std::optional<std::int32_t> ParseProfileInteger(std::u16string_view text) {
  bool negative = false;
  // One sign may come before the base prefix: "-$1F" gives -31 and "-0x10" gives -16.
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with(u'$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with(u"0x") || text.starts_with(u"0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // A bare sign or prefix such as "-", "$" or "0x" is not a number.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char16_t c : text) {
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked at each digit so a long digit string cannot overflow the 64-bit sum; values between
    // INT32_MAX and 2^32 pass here and are rejected below.
    if (value > std::int64_t{1} << 32) return std::nullopt;
  }
  if (negative) value = -value;
  // "2147483648" is above INT32_MAX and gives nullopt, while "-2147483648" gives INT32_MIN.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace quelvar::host
