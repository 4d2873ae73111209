#include "host/log/LogFileEncoding.h"

#include "common/Utf.h"
#ifdef _WIN32
#include "common/WinApi.h"
#endif

namespace quelvar::host {

#ifdef _WIN32
// Windows readers of the log (Notepad of the time, the application's own
// viewers) expect the system's ANSI code page; characters it lacks become
// the code page's substitute character (no look-alike: "Ω" must not
// become "O" in a log someone reads as evidence).
std::string EncodeLogFileText(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}
#else
std::string EncodeLogFileText(std::u16string_view text) {
  return Utf16ToUtf8(text);
}
#endif

}  // namespace quelvar::host
