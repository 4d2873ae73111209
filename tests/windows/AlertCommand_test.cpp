// The alert command as a real Windows child process. (The health suite
// needs SQLite, which the Windows edition lacks, so this case lives here.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "health/AlertRunner.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace quelvar::health {
namespace {

using namespace std::chrono_literals;

// A clock's description written to run commands if a shell ever parsed it.
AlertEvent Hostil(const std::filesystem::path& pwned) {
  AlertEvent event{AlertKind::kFalhando, {}};
  event.saude.idrep = u"00014003750012347";
  event.saude.descricao =
      u"Galpao & echo pwned > " + pwned.u16string() + u" | \"%PATH%\" %QUELVAR_IDREP%";
  event.saude.falhas_seguidas = 3;
  return event;
}

// No cmd.exe stands between the alert and its command: a command written
// for cmd.exe's %VARIABLE% expansion is not run through it, and one that
// starts cmd.exe itself finds the description in its environment as plain
// text, never expanded into a command line.
TEST(AlertRunnerTest, ClockTextNeverReachesACommandLine) {
  testing::TempDir dir;
  const auto pwned = dir.Path() / "pwned.txt";
  const auto ambiente = dir.Path() / "ambiente.txt";
  const AlertEvent event = Hostil(pwned);
  {
    AlertRunner shell_style("echo %QUELVAR_DESCRICAO% > " + (dir.Path() / "saida.txt").string());
    shell_style.Submit(event);
    ASSERT_TRUE(shell_style.WaitIdle(30s));
    const auto reports = shell_style.TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(
        reports[0].texto.starts_with(u"Falha no comando de alerta (falhando, 00014003750012347)"))
        << Utf16ToUtf8(reports[0].texto);
  }
  {
    // The folder of a test holds no blank, so the line needs no quotes.
    AlertRunner reads_environment("cmd.exe /d /c set QUELVAR_DESCRICAO>" + ambiente.string());
    reads_environment.Submit(event);
    ASSERT_TRUE(reads_environment.WaitIdle(30s));
    const auto reports = reads_environment.TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].texto, u"Alerta enviado (falhando, 00014003750012347)");
  }
  EXPECT_FALSE(std::filesystem::exists(pwned)) << "the description ran as a command";
  EXPECT_EQ(testing::ReadText(ambiente),
            "QUELVAR_DESCRICAO=" + Utf16ToUtf8(event.saude.descricao) + "\r\n");
}

}  // namespace
}  // namespace quelvar::health
