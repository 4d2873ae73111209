#include <gtest/gtest.h>

#include "common/WinApi.h"
#include "host/log/LogFileEncoding.h"

namespace quelvar::host {
namespace {

// The log file on Windows is in the ANSI code page: one byte per character,
// and the code page's substitute for what it cannot hold.
TEST(LogFileEncodingWindows, AnsiCodePageWithSubstitutes) {
  ASSERT_EQ(GetACP(), 1252u) << "the expectations below are Windows-1252's";
  EXPECT_EQ(EncodeLogFileText(u"Recep\u00e7\u00e3o - Relat\u00f3rio \u20ac"),
            "Recep\xe7\xe3o - Relat\xf3rio \x80");
  EXPECT_EQ(EncodeLogFileText(u"\u03a9 \u4e2d"), "? ?");
  EXPECT_EQ(EncodeLogFileText(u""), "");
}

}  // namespace
}  // namespace quelvar::host
