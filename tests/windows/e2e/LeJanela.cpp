// Reads the activity log off the running main window, as an operator would
// see it, for the end-to-end test of the Win32 front end.
//
//   quelvar_lejanela MESA espera TEXTO SEGUNDOS   waits until the log view
//                                                 shows TEXTO, prints the
//                                                 view (UTF-8)
//   quelvar_lejanela MESA fecha                   closes the main window
//
// MESA is the desktop the program runs on: windows are only found on the
// desktop of the calling thread, and a program started on its own is not on
// the one a virtual desktop creates.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Utf.h"
#include "common/WinApi.h"

namespace {

HWND MainWindow() {
  return FindWindowW(L"QuelvarTfmMain", nullptr);
}

std::wstring LogView(HWND main) {
  HWND memo = FindWindowExW(main, nullptr, L"Edit", nullptr);
  if (!memo) return {};
  // WM_GETTEXT across processes: the system copies the text for us. The
  // program is busy during a pass, so never wait on it without a bound.
  constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(memo, WM_GETTEXTLENGTH, 0, 0, kFlags, 2000, &length)) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(memo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           kFlags, 2000, &copied)) {
    return {};
  }
  text.resize(static_cast<size_t>(copied));
  return text;
}

bool JoinDesktop(const std::wstring& name) {
  HDESK desktop = OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL);
  return desktop && SetThreadDesktop(desktop);
}

int Usage() {
  std::fputs("usage: quelvar_lejanela MESA espera TEXTO SEGUNDOS | MESA fecha\n", stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return Usage();
  const std::wstring command = argv[2];
  if (command == L"fecha") {
    if (!JoinDesktop(argv[1])) return 1;
    HWND main = MainWindow();
    if (!main) return 1;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"espera" && argc == 5) {
    const std::wstring wanted = argv[3];
    const int seconds = _wtoi(argv[4]);
    std::wstring text;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    // The desktop may not exist yet: the program is started alongside.
    bool joined = false;
    for (;;) {
      if (!joined) joined = JoinDesktop(argv[1]);
      if (HWND main = joined ? MainWindow() : nullptr) {
        text = LogView(main);
        if (text.find(wanted) != std::wstring::npos) break;
      }
      if (GetTickCount64() >= deadline) break;
      Sleep(100);
    }
    const std::string utf8 = quelvar::Utf16ToUtf8(std::u16string(text.begin(), text.end()));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputs("\n", stdout);
    return text.find(wanted) != std::wstring::npos ? 0 : 1;
  }
  return Usage();
}
