/*
 * Table test of ProblemaRegistroDigital, where an empty return means the line is accepted.
 * Accepted lines are one <digital> element starting at the first character, with a non-empty
 * all-digit pis and at least one non-empty template. Each rejected case breaks exactly one of
 * these, or carries a mixed-case closing tag, a carriage return, or a second record.
 */
#include "clock/RegistroDigital.h"

#include <gtest/gtest.h>

#include "common/Utf.h"

namespace quelvar::clock {
namespace {

TEST(RegistroDigitalTest, RefusesWhatTheUploadWouldSkipOrCutWrongly) {
  const std::pair<const char16_t*, bool> casos[] = {
      {u"<digital><pis>12345678909</pis><dig1>AA</dig1><dig2>BB</dig2></digital>", true},
      {u"<digital><pis>12345678909</pis><dig1></dig1><dig2>BB</dig2></digital>", true},
      {u"<digital><pis>12345678909</pis><dig1>AA</dig1></digital>", true},
      {u"<digital><pis>12345678909</pis><dig1>AA</dig1><dig2>BB</dig2></DIGITAL>", false},
      {u"<digital><pis>12345678909</pis><dig1>AA</dig1><dig2>BB</dig2>", false},
      {u" <digital><pis>12345678909</pis><dig1>AA</dig1></digital>", false},
      {u"<digital><pis>1</pis><dig1>A</dig1></digital><digital><pis>2</pis><dig1>B</dig1>"
       u"</digital>",
       false},
      {u"<digital><pis>1</pis><dig1>A</Digital>B</dig1></digital>", false},
      {u"<digital><pis>123.456</pis><dig1>AA</dig1></digital>", false},
      {u"<digital><pis></pis><dig1>AA</dig1></digital>", false},
      {u"<digital><pis>12345678909</pis><dig1></dig1><dig2></dig2></digital>", false},
      {u"<pis>12345678909</pis>", false},
      {u"<digital><pis>12345678909</pis><dig1>A\rA</dig1></digital>", false},
  };
  // Each pair is unpacked into the line and whether it must be accepted. The line is printed when
  // a case fails.
  for (const auto& [linha, valido] : casos) {
    EXPECT_EQ(ProblemaRegistroDigital(linha).empty(), valido) << Utf16ToUtf8(linha);
  }
}

}  // namespace
}  // namespace quelvar::clock
