/*
 * Checks LogRetention, which deletes files named log_YYYY-MM-DD.txt that are older than the days
 * kept and returns the lines to log about it. Run does its work only on its first call of each
 * calendar day, and a file it cannot remove is reported once. The last tests drive it through the
 * main window's passes on the virtual clock, with diaslog setting the days kept and 90 days used
 * when the setting is absent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "host/HostTestSupport.h"
#include "host/log/LogRetention.h"

namespace quelvar::host {
namespace {

using testing::LocalMoment;
using testing::WriteText;

// The names are collected in a set so that the comparison ignores directory order.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Log files of several ages around a month end and a leap day, and files that
// only look like log files; "today" is 2024-03-10.
const std::vector<std::string> kLogFiles = {"log_2024-03-10.txt", "log_2024-03-01.txt",
                                            "log_2024-02-29.txt", "log_2023-03-10.txt"};
// Each of these breaks the exact pattern: an impossible date, a one-digit month, an extra suffix,
// an uppercase extension or a prefix. So none is ever removed.
const std::vector<std::string> kOtherFiles = {"SISTEMA.INI",        "notas.txt",
                                              "log_2024-02-30.txt",  // no such day
                                              "log_2020-1-01.txt",  "log_2020-01-01.txt.bak",
                                              "log_2020-01-01.TXT", "xlog_2020-01-01.txt"};

struct RetentionCase {
  int days;
  std::set<std::string> logs_kept;
};

std::ostream& operator<<(std::ostream& out, const RetentionCase& c) {
  return out << "diaslog=" << c.days;
}

class Retention : public ::testing::TestWithParam<RetentionCase> {};

// Each case writes all the files into a fresh folder, runs once and compares the folder's names.
TEST_P(Retention, RemovesExactlyTheLogFilesOlderThanTheDaysKept) {
  testing::TempDir dir;
  for (const auto& name : kLogFiles) WriteText(dir.Path() / name, "x\r\n");
  for (const auto& name : kOtherFiles) WriteText(dir.Path() / name, "x\r\n");

  LogRetention retention(dir.Path());
  // Only the date counts, so one second past midnight still means 2024-03-10.
  const auto lines = retention.Run(LocalMoment(2024, 3, 10, 0, 0, 1), GetParam().days);

  std::set<std::string> expected(kOtherFiles.begin(), kOtherFiles.end());
  expected.insert(GetParam().logs_kept.begin(), GetParam().logs_kept.end());
  EXPECT_EQ(Names(dir.Path()), expected);
  const size_t removed = kLogFiles.size() - GetParam().logs_kept.size();
  // When nothing is removed, no summary line is returned at all.
  if (removed == 0) {
    EXPECT_TRUE(lines.empty());
  } else {
    EXPECT_EQ(lines, std::vector<std::u16string>{u"Arquivos de log com mais de " +
                                                 ToU16(GetParam().days) + u" dias removidos: " +
                                                 ToU16(static_cast<long long>(removed))});
  }
}

// On 2024-03-10 with 10 days kept, files from 03-01 to 03-10 stay and 02-29 (10 days back) goes.
// Because 2024 is a leap year, 366 days reach back to 2023-03-11, so 2023-03-10 stays only from
// 367 on.
INSTANTIATE_TEST_SUITE_P(
    DaysKept, Retention,
    ::testing::Values(
        // Today counts as the first day kept.
        RetentionCase{1, {"log_2024-03-10.txt"}}, RetentionCase{9, {"log_2024-03-10.txt"}},
        RetentionCase{10, {"log_2024-03-10.txt", "log_2024-03-01.txt"}},
        RetentionCase{11, {"log_2024-03-10.txt", "log_2024-03-01.txt", "log_2024-02-29.txt"}},
        RetentionCase{366, {"log_2024-03-10.txt", "log_2024-03-01.txt", "log_2024-02-29.txt"}},
        RetentionCase{367,
                      {"log_2024-03-10.txt", "log_2024-03-01.txt", "log_2024-02-29.txt",
                       "log_2023-03-10.txt"}},
        // 0, and nonsense below it, keep everything.
        RetentionCase{0,
                      {"log_2024-03-10.txt", "log_2024-03-01.txt", "log_2024-02-29.txt",
                       "log_2023-03-10.txt"}},
        RetentionCase{-3,
                      {"log_2024-03-10.txt", "log_2024-03-01.txt", "log_2024-02-29.txt",
                       "log_2023-03-10.txt"}}));

TEST(LogRetention, WorksOnTheFirstCallOfEachDayOnly) {
  testing::TempDir dir;
  LogRetention retention(dir.Path());
  // The first call on the 10th uses up that day's run, even though it finds nothing.
  EXPECT_TRUE(retention.Run(LocalMoment(2024, 3, 10, 8, 0, 0), 30).empty());

  // Becomes due later that day: waits for the next day's first call.
  WriteText(dir.Path() / "log_2024-01-01.txt", "x\r\n");
  EXPECT_TRUE(retention.Run(LocalMoment(2024, 3, 10, 23, 59, 59), 30).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "log_2024-01-01.txt"));

  // Midnight on the 11th is that day's first call, so the due file is removed now.
  EXPECT_EQ(retention.Run(LocalMoment(2024, 3, 11, 0, 0, 0), 30).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "log_2024-01-01.txt"));
}

TEST(LogRetention, AFileThatCannotBeRemovedIsReportedOnceAndTheOthersStillGo) {
  testing::TempDir dir;
  // Something that bears a log file's name and cannot be removed without
  // removing what it holds, whoever runs the test (root ignores permissions).
  const auto stuck = dir.Path() / "log_2024-01-01.txt";
  // A non-empty directory with a log file's name makes removal fail.
  std::filesystem::create_directory(stuck);
  WriteText(stuck / "alheio.txt", "not ours\n");
  WriteText(dir.Path() / "log_2024-01-02.txt", "x\r\n");

  LogRetention retention(dir.Path());
  const auto first = retention.Run(LocalMoment(2024, 3, 10, 8, 0, 0), 30);
  // The failure gets its own line, and the summary counts only the file actually removed.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(
      first[0].starts_with(u"Não foi possível remover o arquivo de log log_2024-01-01.txt: "))
      << Utf16ToUtf8(first[0]);
  EXPECT_EQ(first[1], u"Arquivos de log com mais de 30 dias removidos: 1");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "log_2024-01-02.txt"));

  // On the next three days the directory is still there, yet no failure line or count is returned
  // again.
  for (int day = 11; day <= 13; ++day) {
    EXPECT_TRUE(retention.Run(LocalMoment(2024, 3, day, 8, 0, 0), 30).empty()) << day;
  }
  EXPECT_TRUE(std::filesystem::exists(stuck / "alheio.txt"));
}

TEST(LogRetention, TheMainWindowPrunesOnTheVirtualClockAtEachDaysFirstPass) {
  testing::MainWindowFixture f(std::string("[config]\ndebug=1\ndiaslog=30\n") +
                               testing::kConexaoImpossivel);
  f.SetTime(LocalMoment(2024, 3, 10, 8, 0, 0));
  // February 2024 has 29 days, so 02-09 is 30 days before 03-10 and goes with diaslog=30.
  WriteText(f.dir.Path() / "log_2024-02-09.txt", "x\r\n");  // 30 days ago: goes
  WriteText(f.dir.Path() / "log_2024-02-10.txt", "x\r\n");  // 29 days ago: stays
  f.fmMain->FormCreate();

  f.fmMain->ExecutaPassagem();
  // With debug=1 the pass also writes today's log_2024-03-10.txt, which stays.
  EXPECT_EQ(Names(f.dir.Path()),
            (std::set<std::string>{"SISTEMA.INI", "log_2024-02-10.txt", "log_2024-03-10.txt"}));
  const auto lines = f.fmMain->Memo1.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      u"08:00:00,000 - Arquivos de log com mais de 30 dias removidos: 1"),
            lines.end());

  // A day later the other one is due.
  f.app.clock.Advance(std::chrono::hours(24));
  // On 03-11, 02-10 is 30 days back and goes, and the new day's file appears.
  f.fmMain->ExecutaPassagem();
  EXPECT_EQ(Names(f.dir.Path()),
            (std::set<std::string>{"SISTEMA.INI", "log_2024-03-10.txt", "log_2024-03-11.txt"}));
}

TEST(LogRetention, KeepsNinetyDaysWhenTheSettingsSayNothing) {
  testing::MainWindowFixture f(std::string("[config]\n") + testing::kConexaoImpossivel);
  f.SetTime(LocalMoment(2024, 3, 10, 8, 0, 0));
  WriteText(f.dir.Path() / "log_2023-12-11.txt", "x\r\n");  // 90 days ago
  WriteText(f.dir.Path() / "log_2023-12-12.txt", "x\r\n");  // 89 days ago
  f.fmMain->FormCreate();
  f.fmMain->ExecutaPassagem();
  // Without debug no log file is created, and with the default 90 days 2023-12-11 goes.
  EXPECT_EQ(Names(f.dir.Path()), (std::set<std::string>{"SISTEMA.INI", "log_2023-12-12.txt"}));
}

}  // namespace
}  // namespace quelvar::host
