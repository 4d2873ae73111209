/*
 * Checks how log lines are built and where they go. FormatLogLine gives a local "HH:MM:SS,mmm -
 * text" line with control characters written out as escapes. LogFilePath names one file per day.
 * On the main window, Gravalog always adds the line to the Memo1 view. A pass that has applied a
 * nonzero integer debug setting also makes Gravalog append the line, with CRLF and in the log-file
 * encoding, to that day's file. Each window test runs on the fixture's virtual clock over a
 * temporary folder, so moments and file names are exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"
#include "host/HostTestSupport.h"
#include "host/log/LogFileEncoding.h"
#include "host/log/LogLine.h"

namespace quelvar::host {
namespace {

using testing::LocalMoment;
using testing::MainWindowFixture;
using testing::ReadText;

// Milliseconds are padded to three digits, so 7 ms reads ",007".
TEST(LogLine, IsLocalTimeWithMillisecondsThenTheText) {
  const auto moment = LocalMoment(2024, 7, 5, 14, 5, 9, 123);
  EXPECT_EQ(FormatLogLine(moment, u"Tudo sincronizado"), u"14:05:09,123 - Tudo sincronizado");
  // An empty text still keeps the " - " separator.
  EXPECT_EQ(FormatLogLine(LocalMoment(2024, 7, 5, 0, 0, 0, 7), u""), u"00:00:00,007 - ");
  EXPECT_EQ(FormatLogLine(LocalMoment(2024, 7, 5, 23, 59, 59, 999), u"Exceção"),
            u"23:59:59,999 - Exceção");
  // The name comes from the date alone: any moment on 2024-07-05 maps to log_2024-07-05.txt in the
  // given folder.
  EXPECT_EQ(LogFilePath("pasta", moment), std::filesystem::path("pasta") / "log_2024-07-05.txt");
}

// CR, LF, NUL, ESC, DEL and C1 controls become \r, \n or \xNN with uppercase hex. Tab, backslashes
// already in the text, U+00A0 and characters beyond the BMP pass through unchanged.
TEST(LogLine, ControlCharactersAreWrittenOutSoATextStaysOnItsLine) {
  struct Caso {
    std::u16string texto;
    std::u16string linha;
  };
  // In the first case a forged timestamp stays on the same line, because CRLF becomes the four
  // characters \r\n and ESC becomes \x1B.
  const Caso casos[] = {
      {u"X\r\n19:00:00,000 - Coleta realizada!\x1b[2J",
       u"X\\r\\n19:00:00,000 - Coleta realizada!\\x1B[2J"},
      {std::u16string(u"a\0b", 3), u"a\\x00b"},
      {u"\x01\x1f\x7f\x85\x9b\xa0", u"\\x01\\x1F\\x7F\\x85\\x9B\u00a0"},
      {u"tab\tfica, \\r literal e C:\\Quelvar ficam",
       u"tab\tfica, \\r literal e C:\\Quelvar ficam"},
      {u"ação \U0001F600", u"ação \U0001F600"},
  };
  const auto moment = LocalMoment(2024, 7, 5, 14, 5, 9, 123);
  for (const Caso& caso : casos) {
    EXPECT_EQ(FormatLogLine(moment, caso.texto), u"14:05:09,123 - " + caso.linha)
        << Utf16ToUtf8(caso.texto);
  }
}

// Runs one pass that cannot connect, which applies the settings (debug among
// them) and logs the failure.
void PassWithoutDatabase(MainWindowFixture& f) {
  f.fmMain->FormCreate();
  f.fmMain->ExecutaPassagem();
}

TEST(Gravalog, WithDebugAppendsEachLineToTheDailyFileWithCrLf) {
  MainWindowFixture f(std::string("[config]\r\ndebug=1\r\nsdk=simulador\r\n") +
                      testing::kConexaoImpossivel);
  // SetTime moves the clock 1.5 s before midnight, so the pass and the first Gravalog fall on
  // 2024-07-05.
  f.SetTime(LocalMoment(2024, 7, 5, 23, 59, 58, 500));
  PassWithoutDatabase(f);
  f.fmMain->Gravalog(u"Coleta realizada! ação");
  // 23:59:58.500 plus 1600 ms is 00:00:00.100 on the next day, so the empty line goes to the next
  // day's file.
  f.app.clock.Advance(std::chrono::milliseconds(1600));  // past midnight
  f.fmMain->Gravalog(u"");

  const std::string first_day = ReadText(f.dir.Path() / "log_2024-07-05.txt");
  const auto lines_of_view = f.fmMain->Memo1.Lines();
  // The view holds at least the pass's lines, the explicit line and the midnight line.
  ASSERT_GE(lines_of_view.size(), 3u);
  // Every view line except the last (the one written after midnight) must appear in the first
  // day's file, in order.
  std::string expected;
  // In the platform's log-file encoding (the ANSI code page on Windows).
  for (size_t i = 0; i + 1 < lines_of_view.size(); ++i)
    expected += EncodeLogFileText(lines_of_view[i]) + "\r\n";
  EXPECT_EQ(first_day, expected);
  EXPECT_NE(first_day.find(" - Falha ao conectar no banco de dados. Mensagem: "),
            std::string::npos);
  // The new day's file holds only the line written after midnight.
  EXPECT_EQ(ReadText(f.dir.Path() / "log_2024-07-06.txt"), "00:00:00,100 - \r\n");
}

TEST(Gravalog, AppendsToTheFileOfEarlierRunsOfTheDay) {
  const std::string ini = std::string("[config]\ndebug=1\n") + testing::kConexaoImpossivel;
  MainWindowFixture f(ini);
  f.SetTime(LocalMoment(2024, 7, 5, 8, 0, 0));
  // The text already in the day's file must survive; the pass's lines are appended after it.
  testing::WriteText(f.dir.Path() / "log_2024-07-05.txt", "earlier\r\n");
  PassWithoutDatabase(f);
  const std::string text = ReadText(f.dir.Path() / "log_2024-07-05.txt");
  EXPECT_TRUE(text.starts_with("earlier\r\n08:00:00,000 - ")) << text;
}

TEST(Gravalog, FileOnlyForNonZeroIntegerDebug) {
  // These values do not turn on the file: the view still gets the failure lines, and the folder
  // keeps only SISTEMA.INI.
  for (const char* debug : {"true", "yes", "0", "", "abc"}) {
    MainWindowFixture f(std::string("[config]\ndebug=") + debug + "\n" +
                        testing::kConexaoImpossivel);
    PassWithoutDatabase(f);
    EXPECT_FALSE(f.fmMain->Memo1.Empty()) << debug;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.Path())) {
      EXPECT_EQ(entry.path().filename(), "SISTEMA.INI") << "debug=" << debug;
    }
  }
  // Decimal, negative, "0x" and "$" hexadecimal values all count as nonzero integers and turn
  // debug mode on.
  for (const char* debug : {"1", "-1", "0x10", "$1"}) {
    MainWindowFixture f(std::string("[config]\ndebug=") + debug + "\n" +
                        testing::kConexaoImpossivel);
    PassWithoutDatabase(f);
    EXPECT_TRUE(f.fmMain->ModoDebug()) << debug;
  }
}

TEST(Gravalog, UnwritableLogFileLeavesTheViewAlone) {
  MainWindowFixture f(std::string("[config]\ndebug=1\n") + testing::kConexaoImpossivel);
  f.SetTime(LocalMoment(2024, 7, 5, 8, 0, 0));
  // A folder where the day's file should be: opening it for writing fails,
  // whoever runs the test (permissions would not stop root).
  std::filesystem::create_directory(f.dir.Path() / "log_2024-07-05.txt");
  PassWithoutDatabase(f);
  // The line still reaches the view, and f.app.boxes stays empty.
  f.fmMain->Gravalog(u"ainda aqui");
  ASSERT_GE(f.fmMain->Memo1.Count(), 2u);
  EXPECT_EQ(f.fmMain->Memo1.Lines().back(), u"08:00:00,000 - ainda aqui");
  EXPECT_TRUE(f.app.boxes.empty());
}

TEST(Gravalog, BeforeTheFirstPassOnlyTheViewGetsLines) {
  // No pass runs here, so debug=1 is not yet applied. The line reaches only the view, and the
  // folder keeps just the fixture's SISTEMA.INI.
  MainWindowFixture f("[config]\ndebug=1\n");
  f.fmMain->FormCreate();
  f.fmMain->Gravalog(u"linha");
  EXPECT_FALSE(f.fmMain->ModoDebug());
  EXPECT_EQ(f.fmMain->Memo1.Count(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace quelvar::host
