/*
 * Checks how Field reads a Value: text holding a decimal 64-bit integer, with an optional sign,
 * leading zeros or surrounding spaces, converts to that integer, and any other text throws
 * DatabaseError. Integers read back as decimal text, and a null reads as empty text and zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"

namespace quelvar::db {
namespace {

struct IntegerCase {
  std::u16string text;
  std::int64_t expected;
};

// Prints only the UTF-8 text, so gtest names a failing case by its input.
std::ostream& operator<<(std::ostream& out, const IntegerCase& c) {
  return out << '"' << Utf16ToUtf8(c.text) << '"';
}

class TextAsInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(TextAsInteger, Converts) {
  const Value value = GetParam().text;
  EXPECT_EQ(Field(&value).AsInteger(), GetParam().expected);
}

// Both int64 limits are included, so a parse that overflows near either end fails here.
INSTANTIATE_TEST_SUITE_P(
    Valid, TextAsInteger,
    ::testing::Values(IntegerCase{u"000000123", 123}, IntegerCase{u" 42  ", 42},
                      IntegerCase{u"-7", -7}, IntegerCase{u"+7", 7},
                      IntegerCase{u"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntegerCase{u"-9223372036854775808",
                                  std::numeric_limits<std::int64_t>::min()}));

class TextNotAnInteger : public ::testing::TestWithParam<std::u16string> {};

TEST_P(TextNotAnInteger, Throws) {
  const Value value = GetParam();
  EXPECT_THROW(Field(&value).AsInteger(), DatabaseError);
}

// Values one past either limit must throw rather than wrap, as must hex, decimals and inner
// spaces.
INSTANTIATE_TEST_SUITE_P(Invalid, TextNotAnInteger,
                         ::testing::Values(u"", u" ", u"-", u"12a", u"1.5", u"1 2", u"0x1F",
                                           u"9223372036854775808", u"-9223372036854775809",
                                           u"99999999999999999999"));

TEST(FieldValues, IntegersReadAsTextAndNullsAsNothing) {
  const Value number = std::int64_t{-5};
  EXPECT_EQ(Field(&number).AsString(), u"-5");
  EXPECT_FALSE(Field(&number).IsNull());
  const Value null;
  EXPECT_EQ(Field(&null).AsString(), u"");
  EXPECT_EQ(Field(&null).AsInteger(), 0);
  EXPECT_TRUE(Field(&null).IsNull());
}

}  // namespace
}  // namespace quelvar::db
