// The folder the installer records in the registry, as an administrator's
// prompt without --dir finds it (the installer's own key is checked by
// installer_test.sh; this test writes a key of its own, as the suite's
// other programs share the prefix).
#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"
#include "common/WinApi.h"
#include "host/settings/SettingsFolder.h"

namespace quelvar::host {
namespace {

class InstalledFolderTest : public ::testing::Test {
 protected:
  // In the 32-bit view, where the (32-bit) installer writes.
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    if (key_) RegCloseKey(key_);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), KEY_WOW64_32KEY, 0);
  }
  std::wstring Key() const {
    return L"Software\\QuelvarTeste" + std::to_wstring(GetCurrentProcessId());
  }
  std::u16string Key16() const {
    const std::wstring key = Key();
    return std::u16string(key.begin(), key.end());
  }
  void Write(DWORD type, const std::wstring& text) {
    ASSERT_EQ(RegSetValueExW(key_, L"Pasta", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

TEST_F(InstalledFolderTest, ReadsTheRecordedFolderAndNothingElse) {
  EXPECT_TRUE(InstalledFolder(Key16()).empty()) << "no value yet";
  Write(REG_SZ, L"C:\\Quelvar Instalado\\Ponto");
  EXPECT_EQ(InstalledFolder(Key16()), std::filesystem::path(L"C:\\Quelvar Instalado\\Ponto"));
  // A folder with characters outside the ANSI code page.
  Write(REG_SZ, L"C:\\Rel\u00f3gios \u0141\u00f3d\u017a");
  EXPECT_EQ(InstalledFolder(Key16()),
            std::filesystem::path(L"C:\\Rel\u00f3gios \u0141\u00f3d\u017a"));
  Write(REG_EXPAND_SZ, L"%SystemDrive%\\Quelvar");
  EXPECT_EQ(InstalledFolder(Key16()), std::filesystem::path(L"C:\\Quelvar"));
  const DWORD number = 7;
  ASSERT_EQ(RegSetValueExW(key_, L"Pasta", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  EXPECT_TRUE(InstalledFolder(Key16()).empty()) << "a number is no folder";
  EXPECT_TRUE(InstalledFolder(u"Software\\QuelvarNuncaInstalado").empty());
}

TEST(SettingsFolderOrder, DirThenEnvironmentThenTheInstalledFolderThenTheExecutables) {
  const std::filesystem::path exe = L"C:\\Programas\\quelvar.exe";
  const std::filesystem::path installed = L"C:\\Quelvar";
  struct Case {
    const char* dir;
    const char* environment;
    std::filesystem::path installed;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"D:\\opcao", "D:\\ambiente", installed, L"D:\\opcao"},
      {"", "D:\\ambiente", installed, L"D:\\ambiente"},
      {"", nullptr, installed, installed},
      {"", "", installed, installed},
      {"", nullptr, {}, L"C:\\Programas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveSettingsFolder(c.dir, c.environment, c.installed, exe), c.expected)
        << c.dir << " | " << (c.environment ? c.environment : "(unset)") << " | "
        << c.installed.string();
  }
}

}  // namespace
}  // namespace quelvar::host
