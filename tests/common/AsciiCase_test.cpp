#include "common/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"

namespace quelvar {
namespace {

// Names compare without regard to A-Z case only: an accented capital is
// another letter, and a folded text keeps every position of the original
// (tags are cut from the original at positions found in the folded copy).
TEST(AsciiCase, FoldsOnlyTheLettersAToZ) {
  const std::u16string mixed = {u'S',   u'q',   u'L', u'i', u'T', u'e', u' ',
                                0x00C9, 0x00E9, u'@', u'[', u'`', u'{', 0xFF21};  // É é @ [ ` { Ａ
  const std::u16string lower = {u's',   u'q',   u'l', u'i', u't', u'e', u' ',
                                0x00C9, 0x00E9, u'@', u'[', u'`', u'{', 0xFF21};
  const std::u16string upper = {u'S',   u'Q',   u'L', u'I', u'T', u'E', u' ',
                                0x00C9, 0x00E9, u'@', u'[', u'`', u'{', 0xFF21};
  EXPECT_EQ(AsciiLower(mixed), lower);
  EXPECT_EQ(AsciiUpper(mixed), upper);
}

TEST(AsciiCase, EqualityIgnoresOnlyAsciiCase) {
  struct Case {
    std::u16string a;
    std::u16string b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {u"simulador", u"SIMULADOR", true},
      {u"Data Source", u"data source", true},
      {u"", u"", true},
      {u"com", u"coM ", false},  // lengths differ
      {u"com", u"co", false},    // a prefix is not the name
      {u"@", u"`", false},       // neighbours of the letters are not letters
      {u"[", u"{", false},
      {{0x00C9}, {0x00E9}, false},  // É and é differ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal)
        << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal)
        << Utf16ToUtf8(c.b) << " / " << Utf16ToUtf8(c.a);
  }
}

}  // namespace
}  // namespace quelvar
