// The Windows API's error texts; nothing on other systems.
#ifdef _WIN32
#include "common/SystemError.h"

#include "common/Utf.h"
#include "common/WinApi.h"

namespace quelvar {

// Builds "what: erro <code>" first and adds the system's text only when FormatMessageW produced
// one, so an unknown code still yields a usable message.
std::string SystemMessage(const char* what, std::uint32_t code) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer in
  // `text`, hence the cast of the pointer's address; language 0 lets the system choose.
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = std::string(what) + ": erro " + std::to_string(code);
  if (text) {
    std::string system = Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
    LocalFree(text);
    // System texts end with a period and CR LF, which would sit awkwardly before the closing
    // parenthesis.
    while (!system.empty() && (system.back() == '\n' || system.back() == '\r' ||
                               system.back() == ' ' || system.back() == '.')) {
      system.pop_back();
    }
    // Text made only of trimmed characters adds nothing.
    if (!system.empty()) message += " (" + system + ")";
  }
  return message;
}

}  // namespace quelvar
#endif
