// Reads the activity log off the running main window, as an operator would
// see it, for the end-to-end test of the Win32 front end.
//
//   quelvar_lejanela espera TEXTO SEGUNDOS   waits until the log view shows
//                                            TEXTO, prints the view (UTF-8)
//   quelvar_lejanela fecha                   closes the main window

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Utf.h"
#include "ui/win32/WinApi.h"

namespace {

HWND MainWindow() {
  return FindWindowW(L"QuelvarTfmMain", nullptr);
}

std::wstring LogView(HWND main) {
  HWND memo = FindWindowExW(main, nullptr, L"Edit", nullptr);
  if (!memo) return {};
  // WM_GETTEXT across processes: the system copies the text for us.
  const LRESULT length = SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(memo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"fecha") {
    HWND main = MainWindow();
    if (!main) return 1;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"espera" && argc == 4) {
    const std::wstring wanted = argv[2];
    const int seconds = _wtoi(argv[3]);
    std::wstring text;
    for (int waited = 0; waited <= seconds * 10; ++waited) {
      if (HWND main = MainWindow()) {
        text = LogView(main);
        if (text.find(wanted) != std::wstring::npos) break;
      }
      Sleep(100);
    }
    const std::string utf8 = quelvar::Utf16ToUtf8(std::u16string(text.begin(), text.end()));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputs("\n", stdout);
    return text.find(wanted) != std::wstring::npos ? 0 : 1;
  }
  std::fputs("usage: quelvar_lejanela espera TEXTO SEGUNDOS | fecha\n", stderr);
  return 2;
}
