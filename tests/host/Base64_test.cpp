#include "host/settings/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"

namespace quelvar::host {
namespace {

struct Base64Case {
  const char16_t* encoded;
  const char16_t* expected;
};

std::ostream& operator<<(std::ostream& out, const Base64Case& c) {
  return out << "[" << Utf16ToUtf8(c.encoded) << "]";
}

class Base64Password : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Password, DecodesToUtf8Text) {
  EXPECT_EQ(Utf16ToUtf8(DecodeBase64Text(GetParam().encoded)), Utf16ToUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Password,
    ::testing::Values(Base64Case{u"", u""}, Base64Case{u"c2VuaGE=", u"senha"},
                      Base64Case{u"c2VuaGExMjM=", u"senha123"},
                      // Without fill characters, and with one or two bytes left over.
                      Base64Case{u"c2VuaGE", u"senha"}, Base64Case{u"YQ==", u"a"},
                      Base64Case{u"YWI=", u"ab"}, Base64Case{u"YWJj", u"abc"},
                      // A lone sextet at the end makes no byte.
                      Base64Case{u"YWJjZ", u"abc"},
                      // Characters outside the alphabet are skipped wherever they are.
                      Base64Case{u" c2V\r\nuaGE=\n", u"senha"}, Base64Case{u"c2V*uaG#E", u"senha"},
                      // The password is UTF-8 text: "Senha@Ção".
                      Base64Case{u"U2VuaGFAw4fDo28=", u"Senha@Ção"}));

TEST(Base64, DecodesTheWholeAlphabetToBytes) {
  EXPECT_EQ(DecodeBase64(u"+/+/"), std::string("\xFB\xFF\xBF"));
  EXPECT_EQ(DecodeBase64(u"AAEC/f7/"), std::string("\x00\x01\x02\xFD\xFE\xFF", 6));
  EXPECT_EQ(DecodeBase64(u"QUJDWFla"), "ABCXYZ");
  EXPECT_EQ(DecodeBase64(u"YWJjeHl6"), "abcxyz");
  EXPECT_EQ(DecodeBase64(u"MDEyMzQ1Njc4OQ"), "0123456789");
}

TEST(Base64, LineBrokenValueDecodesLikeTheUnbrokenOne) {
  // A 100-character password, encoded and broken every 76 characters as MIME
  // encoders do.
  const std::string password(100, 'x');
  std::u16string encoded;
  const char16_t* alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < password.size(); i += 3) {
    unsigned int group = 0;
    size_t n = std::min<size_t>(3, password.size() - i);
    for (size_t j = 0; j < 3; ++j)
      group = (group << 8) | (j < n ? static_cast<unsigned char>(password[i + j]) : 0);
    for (size_t j = 0; j < 4; ++j)
      encoded += j <= n ? alphabet[(group >> (18 - 6 * j)) & 63] : u'=';
  }
  std::u16string broken;
  for (size_t i = 0; i < encoded.size(); i += 76) broken += encoded.substr(i, 76) + u"\r\n";
  ASSERT_GT(encoded.size(), 76u);
  EXPECT_EQ(DecodeBase64Text(broken), Utf8ToUtf16(password));
  EXPECT_EQ(DecodeBase64Text(encoded), Utf8ToUtf16(password));
}

}  // namespace
}  // namespace quelvar::host
