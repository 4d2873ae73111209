#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "common/WinApi.h"
#include "host/settings/ProfileFile.h"
#include "support/TempDir.h"

namespace quelvar::host {
namespace {

// Our settings reader against the system's profile function, on the same
// files: both must agree on sections, keys, blanks, quotes, case and length.
std::u16string SystemRead(const std::filesystem::path& file, const std::u16string& section,
                          const std::u16string& key) {
  std::vector<wchar_t> buffer(ProfileFile::kMaxValueLength + 1);
  const DWORD length = GetPrivateProfileStringW(
      reinterpret_cast<const wchar_t*>(section.c_str()),
      reinterpret_cast<const wchar_t*>(key.c_str()), L"<ausente>", buffer.data(),
      static_cast<DWORD>(buffer.size()), file.wstring().c_str());
  return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

TEST(ProfileDifferential, AgreesWithTheSystemOnTheSameFiles) {
  const std::string longo(3000, 'v');
  const std::vector<std::string> files = {
      // blanks, quotes, case, first match, missing values
      "[config]\r\n"
      "temposinc= 15 \r\n"
      "  debug  =  1\r\n"
      "Database=\"Provider=SQLOLEDB.1;Data Source=srv\"\r\n"
      "User='sa'\r\n"
      "Password=\"abc\r\n"
      "HostName=\" srv \"\r\n"
      "Protocol=\"\"\r\n"
      "databaseAFD=\t afd\t \r\n"
      "cpfpadrao=1\r\n"
      "CPFPADRAO=2\r\n"
      "sdk=\r\n"
      "semigual\r\n"
      "[CONFIG]\r\n"
      "frota=segunda secao\r\n"
      "temposinc=99\r\n",
      // LF endings, blanks around the section name, a value too long
      "[ config ]\n"
      "temposinc=7\n"
      "debug=" +
          longo +
          "\n"
          "[outra]\n"
          "User=nao\n",
      // keys before any section, comment-like lines, an equals sign in the value
      "User=antes\r\n"
      "[config]\r\n"
      ";User=comentario\r\n"
      "User=a=b\r\n"
      "Password = \"x\" y\r\n",
  };
  const std::vector<std::u16string> keys = {
      u"temposinc",   u"debug",     u"Database", u"User",     u"Password", u"HostName", u"Protocol",
      u"databaseAFD", u"cpfpadrao", u"sdk",      u"semigual", u"frota",    u"ausente",  u";User",
  };
  testing::TempDir dir;
  for (size_t f = 0; f < files.size(); ++f) {
    const auto path = dir.Path() / ("SISTEMA" + std::to_string(f) + ".INI");
    std::ofstream(path, std::ios::binary) << files[f];
    ProfileFile ours(path);
    for (const std::u16string section : {u"config", u"Config"}) {
      for (const auto& key : keys) {
        EXPECT_EQ(Utf16ToUtf8(ours.ReadString(section, key, u"<ausente>")),
                  Utf16ToUtf8(SystemRead(path, section, key)))
            << "file " << f << ", [" << Utf16ToUtf8(section) << "] " << Utf16ToUtf8(key);
      }
    }
  }
}

}  // namespace
}  // namespace quelvar::host
