#include "common/Utf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvar {
namespace {

// Samples are written as explicit bytes and code units, so that neither the
// source file's encoding nor the compiler's decides what is tested.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Hex(std::u16string_view units) {
  std::string text;
  for (char16_t unit : units) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (!text.empty()) text += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(unit >> shift) & 0xF];
  }
  return text;
}

std::string Hex(std::string_view bytes) {
  std::u16string widened;
  for (char byte : bytes) widened.push_back(static_cast<unsigned char>(byte));
  return Hex(widened);
}

// Every code point that changes the length of its encoding, at both ends of
// each length, survives both directions unchanged.
TEST(Utf, ValidTextRoundTripsAtEveryEncodingBoundary) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {Bytes({0x00}), std::u16string(1, u'\0')},
      {Bytes({0x7F}), {0x007F}},
      {Bytes({0xC2, 0x80}), {0x0080}},
      {Bytes({0xC3, 0xA7, 0xC3, 0xA3}), {0x00E7, 0x00E3}},  // ç ã
      {Bytes({0xDF, 0xBF}), {0x07FF}},
      {Bytes({0xE0, 0xA0, 0x80}), {0x0800}},
      {Bytes({0xED, 0x9F, 0xBF}), {0xD7FF}},  // just below the surrogates
      {Bytes({0xEE, 0x80, 0x80}), {0xE000}},  // just above them
      {Bytes({0xEF, 0xBF, 0xBD}), {0xFFFD}},
      {Bytes({0xEF, 0xBF, 0xBF}), {0xFFFF}},
      {Bytes({0xF0, 0x90, 0x80, 0x80}), {0xD800, 0xDC00}},
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
      {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0xDBFF, 0xDFFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Utf8ToUtf16(c.utf8)), Hex(c.utf16)) << "from UTF-8 " << Hex(c.utf8);
    EXPECT_EQ(Hex(Utf16ToUtf8(c.utf16)), Hex(c.utf8)) << "from UTF-16 " << Hex(c.utf16);
  }
}

// Broken UTF-8 never decodes to a character it does not spell (an overlong
// "/" must not become "/"), and the text after the break is kept.
TEST(Utf, BrokenUtf8BecomesReplacementAndKeepsWhatFollows) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"lone continuation byte", Bytes({0x41, 0x80, 0x42}), {u'A', 0xFFFD, u'B'}},
      {"two continuation bytes", Bytes({0x80, 0xBF}), {0xFFFD, 0xFFFD}},
      {"byte that never starts a sequence", Bytes({0xFF, 0x41}), {0xFFFD, u'A'}},
      {"five-byte lead",
       Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
       {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"overlong slash", Bytes({0xC0, 0xAF, 0x41}), {0xFFFD, u'A'}},
      {"overlong NUL", Bytes({0xC0, 0x80}), {0xFFFD}},
      {"overlong three bytes", Bytes({0xE0, 0x80, 0xAF}), {0xFFFD}},
      {"overlong four bytes", Bytes({0xF0, 0x80, 0x80, 0xAF}), {0xFFFD}},
      {"encoded high surrogate", Bytes({0xED, 0xA0, 0x80, 0x41}), {0xFFFD, u'A'}},
      {"encoded low surrogate", Bytes({0xED, 0xBF, 0xBF}), {0xFFFD}},
      {"beyond U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), {0xFFFD}},
      {"truncated at the end", Bytes({0x41, 0xE2, 0x82}), {u'A', 0xFFFD}},
      {"truncated four-byte", Bytes({0xF0, 0x9F, 0x98}), {0xFFFD}},
      {"truncated before ASCII", Bytes({0xE2, 0x82, 0x41, 0x42}), {0xFFFD, u'A', u'B'}},
      {"truncated before a new sequence", Bytes({0xC3, 0xC3, 0xA7}), {0xFFFD, 0x00E7}},
      {"lead byte alone at the end", Bytes({0xC3}), {0xFFFD}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Utf8ToUtf16(c.utf8)), Hex(c.utf16)) << c.what << ": " << Hex(c.utf8);
  }
}

// A lone surrogate (a cut in the middle of a pair, or a stray unit from the
// database or the SDK) becomes one replacement; its neighbours are kept.
TEST(Utf, LoneSurrogatesBecomeReplacementInUtf8) {
  const std::string kReplacement = Bytes({0xEF, 0xBF, 0xBD});
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"high at the end", {u'A', 0xD83D}, "A" + kReplacement},
      {"high before ASCII", {0xD83D, u'A'}, kReplacement + "A"},
      {"low alone", {u'A', 0xDE00, u'B'}, "A" + kReplacement + "B"},
      {"pair reversed", {0xDE00, 0xD83D}, kReplacement + kReplacement},
      {"two highs then a low",
       {0xD83D, 0xD83D, 0xDE00},
       kReplacement + Bytes({0xF0, 0x9F, 0x98, 0x80})},
  };
  for (const auto& c : cases) {
    const std::string utf8 = Utf16ToUtf8(c.utf16);
    EXPECT_EQ(Hex(utf8), Hex(c.utf8)) << c.what << ": " << Hex(c.utf16);
    // What went out as UTF-8 comes back as the repaired text, not as new damage.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8) << c.what;
  }
}

TEST(Utf, ExceptionMessagesArriveAsUtf16EvenWhenBroken) {
  EXPECT_EQ(MessageOf(std::runtime_error(
                Bytes({0x46, 0x61, 0x6C, 0x68, 0x61, 0x3A, 0x20, 0xC3, 0xA7, 0xFF}))),
            (std::u16string{u'F', u'a', u'l', u'h', u'a', u':', u' ', 0x00E7, 0xFFFD}));
  EXPECT_EQ(ToU16(-9223372036854775807LL - 1), u"-9223372036854775808");
}

}  // namespace
}  // namespace quelvar
