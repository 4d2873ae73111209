#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::host {

// Reads a Windows-style profile file (sections in brackets, key=value lines)
// by the rules of the Windows profile functions: section and key names match
// regardless of case, the first match wins, a value loses the blanks around
// it and one enclosing pair of quotation marks, and at most 2047 characters
// of it are read. The file is UTF-8 (a byte-order mark is skipped) and is
// read again at every call, so an edited value counts from its next read. A
// missing file or key gives the default. Nothing is ever written.
class ProfileFile {
 public:
  static constexpr size_t kMaxValueLength = 2047;

  explicit ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& Path() const { return path_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view default_value) const;
  // The value as an integer (see ParseProfileInteger); a missing key, an empty
  // value or one that is not an integer gives the default.
  std::int32_t ReadInteger(std::u16string_view section, std::u16string_view key,
                           std::int32_t default_value) const;
  // The section names in file order, as written; none for a missing file.
  std::vector<std::u16string> Sections() const;
  // The key names of the first section of that name, trimmed, as written and
  // in file order (a key written twice is listed twice); none for a missing
  // file or section.
  std::vector<std::u16string> Keys(std::u16string_view section) const;
  // Whether the key is in the section (the first of that name) at all.
  bool HasKey(std::u16string_view section, std::u16string_view key) const;

 private:
  std::filesystem::path path_;
};

// An integer as the settings take it: decimal with an optional sign, or
// hexadecimal with the prefix "0x" or "$" (after the sign, if any). Anything
// else, and any value outside the 32-bit range, gives no value.
std::optional<std::int32_t> ParseProfileInteger(std::u16string_view text);

}  // namespace quelvar::host
