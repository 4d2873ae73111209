#include "host/settings/ProfileFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/Utf.h"
#include "support/TempDir.h"

namespace quelvar::host {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct TextCase {
  const char* file;  // UTF-8 bytes of SISTEMA.INI
  const char16_t* key;
  const char16_t* expected;  // with the default "<padrão>"
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  return out << "file [" << c.file << "] key " << Utf16ToUtf8(c.key);
}

class ProfileText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProfileText, ReadsValueByTheProfileRules) {
  testing::TempDir dir;
  WriteFile(dir.Path() / "SISTEMA.INI", GetParam().file);
  const ProfileFile ini(dir.Path() / "SISTEMA.INI");
  EXPECT_EQ(Utf16ToUtf8(ini.ReadString(u"config", GetParam().key, u"<padrão>")),
            Utf16ToUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileText,
    ::testing::Values(TextCase{"[config]\r\nUser=sa\r\n", u"User", u"sa"},
                      // Names match regardless of case, values keep theirs.
                      TextCase{"[CONFIG]\nuser=Sa\n", u"USER", u"Sa"},
                      // Blanks around names and values go; inner blanks stay.
                      TextCase{"  [ config ]  \n\t User \t=  a b \t\r\n", u"User", u"a b"},
                      // One pair of quotes goes, double or single; unmatched quotes stay.
                      TextCase{"[config]\nUser=\" sa \"\n", u"User", u" sa "},
                      TextCase{"[config]\nUser='sa'\n", u"User", u"sa"},
                      TextCase{"[config]\nUser=\"\"sa\"\"\n", u"User", u"\"sa\""},
                      TextCase{"[config]\nUser=\"sa\n", u"User", u"\"sa"},
                      TextCase{"[config]\nUser=\"sa'\n", u"User", u"\"sa'"},
                      // Present but empty is empty, not the default.
                      TextCase{"[config]\nUser=\n", u"User", u""},
                      TextCase{"[config]\nUser=a=b\n", u"User", u"a=b"},
                      // Absent key, key in another section, missing section: the default.
                      TextCase{"[config]\nHost=x\n", u"User", u"<padrão>"},
                      TextCase{"[outra]\nUser=x\n[config]\n", u"User", u"<padrão>"},
                      TextCase{"User=x\n", u"User", u"<padrão>"},
                      // The first of repeated keys and sections counts.
                      TextCase{"[config]\nUser=um\nUser=dois\n", u"User", u"um"},
                      TextCase{"[config]\nHost=x\n[config]\nUser=dois\n", u"User", u"<padrão>"},
                      // A byte-order mark is not part of the first section's name.
                      TextCase{"\xEF\xBB\xBF[config]\nUser=sa\n", u"User", u"sa"},
                      // UTF-8 values, lines without "=" and comments are read as written.
                      TextCase{"[config]\n; comentário\nlixo\nUser=João\n", u"User", u"João"},
                      TextCase{"[config]\n;User=x\n", u"User", u"<padrão>"},
                      // The last line needs no line break.
                      TextCase{"[config]\nUser=sa", u"User", u"sa"}));

TEST(ProfileFile, ReadsAtMost2047Characters) {
  testing::TempDir dir;
  // Multi-byte characters: the cut counts characters, not bytes.
  std::string value;
  for (int i = 0; i < 3000; ++i) value += "é";
  WriteFile(dir.Path() / "SISTEMA.INI", "[config]\nDatabase=" + value + "\n");
  const std::u16string read =
      ProfileFile(dir.Path() / "SISTEMA.INI").ReadString(u"config", u"Database", u"");
  EXPECT_EQ(read, std::u16string(2047, u'é'));
}

TEST(ProfileFile, MissingFileGivesDefaults) {
  testing::TempDir dir;
  const ProfileFile ini(dir.Path() / "SISTEMA.INI");
  EXPECT_EQ(ini.ReadString(u"config", u"Protocol", u"ado"), u"ado");
  EXPECT_EQ(ini.ReadInteger(u"config", u"temposinc", 10), 10);
}

// The names a check compares with the known keys: those the reads can find,
// so a key of a second [config] or of another section is not among them.
TEST(ProfileFile, KeysAreThoseOfTheFirstSectionOfTheName) {
  testing::TempDir dir;
  const auto path = dir.Path() / "SISTEMA.INI";
  WriteFile(path,
            "\xEF\xBB\xBFtopo=1\r\n[outra]\r\nsdk=x\r\n[ Config ]\r\n  TempoSinc = 5\r\n"
            "sem igual\r\n;debug=1\r\ntemposinc=6\r\n[outra2]\r\nfrota=y\r\n[config]\r\nsdk=z\r\n");
  EXPECT_EQ(ProfileFile(path).Keys(u"config"),
            (std::vector<std::u16string>{u"TempoSinc", u";debug", u"temposinc"}));
  EXPECT_TRUE(ProfileFile(dir.Path() / "nada.ini").Keys(u"config").empty());
}

TEST(ProfileFile, EveryReadGoesToTheFileAgain) {
  testing::TempDir dir;
  const auto path = dir.Path() / "SISTEMA.INI";
  const ProfileFile ini(path);
  EXPECT_EQ(ini.ReadInteger(u"config", u"temposinc", 10), 10);
  WriteFile(path, "[config]\ntemposinc=3\n");
  EXPECT_EQ(ini.ReadInteger(u"config", u"temposinc", 10), 3);
  WriteFile(path, "[config]\ntemposinc=20\n");
  EXPECT_EQ(ini.ReadInteger(u"config", u"temposinc", 10), 20);
  std::filesystem::remove(path);
  EXPECT_EQ(ini.ReadInteger(u"config", u"temposinc", 10), 10);
}

struct IntegerCase {
  const char* value;
  std::int32_t expected;  // with the default 77
};

std::ostream& operator<<(std::ostream& out, const IntegerCase& c) {
  return out << "value [" << c.value << "]";
}

class ProfileInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, ReadsDecimalAndHexOrGivesTheDefault) {
  testing::TempDir dir;
  WriteFile(dir.Path() / "SISTEMA.INI", std::string("[config]\ndebug=") + GetParam().value + "\n");
  EXPECT_EQ(ProfileFile(dir.Path() / "SISTEMA.INI").ReadInteger(u"config", u"debug", 77),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileInteger,
    ::testing::Values(IntegerCase{"1", 1}, IntegerCase{"0", 0}, IntegerCase{" 15 ", 15},
                      IntegerCase{"\"15\"", 15}, IntegerCase{"-4", -4}, IntegerCase{"+4", 4},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$ff", 255},
                      IntegerCase{"-$10", -16}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", -2147483647 - 1},
                      // Not integers: the default.
                      IntegerCase{"true", 77}, IntegerCase{"yes", 77}, IntegerCase{"", 77},
                      IntegerCase{"1.5", 77}, IntegerCase{"1 0", 77}, IntegerCase{"12a", 77},
                      IntegerCase{"0x", 77}, IntegerCase{"$", 77}, IntegerCase{"-", 77},
                      IntegerCase{"0xG", 77}, IntegerCase{"2147483648", 77},
                      IntegerCase{"99999999999999999999", 77}));

}  // namespace
}  // namespace quelvar::host
