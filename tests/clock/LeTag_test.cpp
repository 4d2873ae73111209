#include "clock/LeTag.h"

#include <gtest/gtest.h>

#include "common/Utf.h"

namespace quelvar::clock {
namespace {

struct Case {
  const char16_t* texto;
  const char16_t* tag;
  const char16_t* esperado;
};

TEST(LeTagTest, ReadsTheFirstElementByTableOfCases) {
  const Case cases[] = {
      {u"<VersaoFirmware>5.02</VersaoFirmware><NumSerieRep>00014</NumSerieRep>", u"NumSerieRep",
       u"00014"},
      {u"<VersaoFirmware>5.02</VersaoFirmware><NumSerieRep>00014</NumSerieRep>", u"numserierep",
       u"00014"},
      {u"<VersaoFirmware>5.02</VersaoFirmware><NumSerieRep>00014</NumSerieRep>", u"NUMSERIEREP",
       u"00014"},
      {u"<nome>Ana Souza</NOME>", u"Nome", u"Ana Souza"},  // value keeps its case
      {u"<a></a>", u"a", u""},                             // empty element
      {u"<b>x</b>", u"a", u""},                            // name absent
      {u"<a>x", u"a", u""},                                // no closing tag
      {u"</a><a>x</a>", u"a", u""},                        // closing tag first
      {u"xyz</a>", u"a", u""},                             // closing without opening
      {u"<a>x</a>y</a>", u"a", u"x"},                      // value cut at its closing tag
      {u"<a><a>x</a></a>", u"a", u"<a>x"},                 // nested: first to first
      {u"<NomeExibicao>ANA</NomeExibicao><Nome>Ana</Nome>", u"Nome", u"Ana"},
      {u"<NomeExibicao>ANA</NomeExibicao><Nome>Ana</Nome>", u"NomeExibicao", u"ANA"},
      {u"<A\u00c7\u00c3O>1</A\u00c7\u00c3O>", u"a\u00c7\u00c3o", u"1"},  // same accented capital
      {u"<A\u00c7\u00c3O>1</A\u00c7\u00c3O>", u"a\u00e7\u00e3o",
       u""},                      // accented capitals do not fold
      {u"<a >x</a>", u"a", u""},  // blank inside the brackets
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeTag(c.texto, c.tag), c.esperado)
        << Utf16ToUtf8(c.texto) << " / " << Utf16ToUtf8(c.tag);
  }
}

}  // namespace
}  // namespace quelvar::clock
