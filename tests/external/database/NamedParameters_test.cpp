#include "external/database/NamedParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"

namespace quelvar::db {
namespace {

struct Case {
  std::u16string given;
  std::u16string sql;
  std::vector<std::u16string> names;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << Utf16ToUtf8(c.given);
}

class ToPositionalCase : public ::testing::TestWithParam<Case> {};

TEST_P(ToPositionalCase, MarksParametersOutsideQuotesAndComments) {
  const PositionalStatement statement = ToPositional(GetParam().given);
  EXPECT_EQ(Utf16ToUtf8(statement.sql), Utf16ToUtf8(GetParam().sql));
  EXPECT_EQ(statement.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToPositionalCase,
    ::testing::Values(Case{u"values (:pnsr, :ptiporeg, getdate())",
                           u"values (?, ?, getdate())",
                           {u"pnsr", u"ptiporeg"}},
                      // A name may repeat and keeps the case it was written in.
                      Case{u":a = :A or :a", u"? = ? or ?", {u"a", u"A", u"a"}},
                      Case{u":_x1,:y", u"?,?", {u"_x1", u"y"}},
                      // Quoted text and comments keep their colons.
                      Case{u"'12:30 :a' \":b\" [:c] :d", u"'12:30 :a' \":b\" [:c] ?", {u"d"}},
                      Case{u"'it''s :a' :b", u"'it''s :a' ?", {u"b"}},
                      Case{u"-- :a\r\n:b /* :c */ :d", u"-- :a\r\n? /* :c */ ?", {u"b", u"d"}},
                      // Not parameters.
                      Case{u"a::int, : a, :1, x:", u"a::int, : a, :1, x:", {}},
                      // An unterminated quote swallows the rest rather than inventing markers.
                      Case{u"where a = ':p", u"where a = ':p", {}}));

}  // namespace
}  // namespace quelvar::db
