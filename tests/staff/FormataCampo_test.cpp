#include <gtest/gtest.h>

#include <string>

#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {
namespace {

TEST(FormataCampoTest, ShapesNamesAndPasswordsAsTheClockAcceptsThem) {
  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::MockSdkFactory factory;
  const TfQuelVar janela(host, factory, app);

  const std::u16string cinquenta_a(50, u'A');
  struct Case {
    std::u16string campo;
    std::u16string valor;
    std::u16string esperado;
  };
  const Case cases[] = {
      // Lower case goes up; an accented letter is dropped, not converted.
      {u"NOME", u"h\u00e9lio da silva", u"HLIO DA SILVA"},
      {u"NOME", u"\tAna-Maria 2\u00ba ", u"ANAMARIA  "},
      // Cut to 52 before filtering: the dropped letter is not replaced.
      {u"NOME", cinquenta_a + u"\u00c9BCCCCCCCC", cinquenta_a + u"B"},
      {u"NOME", u"", u""},
      {u"NOMEEXIBE", u"  maria silva", u"MARIA"},
      {u"nomeexibe", u"Jos\u00e9", u"JOS"},
      {u"NOMEEXIBE", u"\r\nabcdefghijklmnopqrst\t", u"ABCDEFGHIJKLMNOP"},
      {u"NOMEEXIBE", u"\u00c1bcdefghijklmnopq", u"BCDEFGHIJKLMNOP"},
      {u"SENHA", u"", u"0000"},
      {u"SENHA", u"12", u"0012"},
      {u"SENHA", u"123456", u"1234"},
      {u"senha", u"  1a2b  ", u"0012"},
      {u"SENHA", u"ab123", u"0012"},
      // Any other kind passes the value through untouched.
      {u"CARTAO", u"  0012 ", u"  0012 "},
      {u"", u"\u00e9", u"\u00e9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(janela.FormataCampo(c.campo, c.valor), c.esperado)
        << Utf16ToUtf8(c.campo) << " '" << Utf16ToUtf8(c.valor) << "'";
  }
}

}  // namespace
}  // namespace quelvar::clock
