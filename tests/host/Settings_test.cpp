/*
 * Checks how SISTEMA.INI in a settings folder is read into connection, sync-interval, default CPF
 * and SDK settings. A missing file gives fixed defaults. A full [Config] section shows that
 * section and key names match in any letter case, spaces around '=' are allowed, quotes are
 * stripped, and relative paths are anchored at the settings folder. A parameterized suite pins
 * down which SQLite database values are made relative to that folder.
 */
#include "host/settings/Settings.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "host/HostTestSupport.h"

namespace quelvar::host {
namespace {

// No SISTEMA.INI is written, so every value comes from the readers' defaults.
TEST(Settings, DefaultsWithoutSettingsFile) {
  testing::TempDir dir;
  const ProfileFile ini = SettingsFile(dir.Path());
  const ConnectionConfig config = ReadConnectionConfig(ini);
  EXPECT_FALSE(config.ModoDebug);
  EXPECT_EQ(config.conexao.HostName, u"");
  EXPECT_EQ(config.conexao.Database, u"");
  EXPECT_EQ(config.conexao.User, u"");
  EXPECT_EQ(config.conexao.Password, u"");
  EXPECT_EQ(config.conexao.Protocol, u"ado");
  EXPECT_EQ(config.BancoAFD, u"halvoret_afd");
  EXPECT_EQ(config.conexao.TempoLimiteSql, 60);
  EXPECT_EQ(ReadTempoSinc(ini), 10);
  // The default CPF is the kCpfPadrao constant, whose check digits the next test verifies.
  EXPECT_EQ(ReadCpfPadrao(ini), kCpfPadrao);
  const SdkConfig sdk = ReadSdkConfig(ini);
  EXPECT_EQ(sdk.sdk, u"");
  EXPECT_TRUE(sdk.frota.empty());
}

// This recomputes both check digits. Digit 9 weighs the first nine digits by 10 down to 2, digit
// 10 weighs the first ten by 11 down to 2, and a result of 10 becomes 0. For 52998224725 the first
// sum is 295, and 2950 % 11 gives 2, its tenth digit.
TEST(Settings, DefaultCpfHasValidCheckDigits) {
  ASSERT_EQ(kCpfPadrao.size(), 11u);
  int digits[11];
  // Subtracting u'0' turns each character into its digit value, so the constant must hold only
  // digits.
  for (int i = 0; i < 11; ++i) digits[i] = kCpfPadrao[i] - u'0';
  for (int check = 9; check <= 10; ++check) {
    int sum = 0;
    for (int i = 0; i < check; ++i) sum += digits[i] * (check + 1 - i);
    EXPECT_EQ(digits[check], (sum * 10) % 11 % 10) << "check digit " << check - 8;
  }
}

// Mixed-case section and key names, spaces around '=', CRLF line endings and a quoted value show
// how loosely the file may be written.
TEST(Settings, EveryKeyOfTheConfigSection) {
  testing::TempDir dir;
  testing::WriteText(dir.Path() / "SISTEMA.INI",
                     "[Config]\r\n"
                     "TempoSinc = 3\r\n"
                     "cpfpadrao = \"52998224725\"\r\n"
                     "DEBUG=$1\r\n"
                     "HostName=servidor\\sql\r\n"
                     "Database=Provider=SQLOLEDB.1;Initial Catalog=app;Data Source=srv\r\n"
                     "User=quelvar\r\n"
                     "Pavwbhzg=Y1YzuHLSg8rSp92=\r\n"
                     "Protocol=ado\r\n"
                     "databaseAFD=afd_2024\r\n"
                     "driverODBC=FreeTDS\r\n"
                     "tempolimitesql=0\r\n"
                     "sdk=simulador\r\n"
                     "frota=frotas/demo.json\r\n"
                     "sdkProgID=Fabricante.Rep.1\r\n");
  const ProfileFile ini = SettingsFile(dir.Path());
  const ConnectionConfig config = ReadConnectionConfig(ini);
  // DEBUG=$1 counts as on.
  EXPECT_TRUE(config.ModoDebug);
  EXPECT_EQ(config.conexao.HostName, u"servidor\\sql");
  EXPECT_EQ(config.conexao.Database, u"Provider=SQLOLEDB.1;Initial Catalog=app;Data Source=srv");
  EXPECT_EQ(config.conexao.User, u"quelvar");
  EXPECT_EQ(config.conexao.Password, u"Senha@Ção");
  EXPECT_EQ(config.conexao.Protocol, u"ado");
  EXPECT_EQ(config.conexao.DriverODBC, u"FreeTDS");
  EXPECT_EQ(config.BancoAFD, u"afd_2024");
  EXPECT_EQ(config.conexao.TempoLimiteSql, 0) << "0 turns the statement time limit off";
  EXPECT_EQ(ReadTempoSinc(ini), 3);
  // The surrounding quotes are removed from cpfpadrao.
  EXPECT_EQ(ReadCpfPadrao(ini), u"52998224725");
  const SdkConfig sdk = ReadSdkConfig(ini);
  EXPECT_EQ(sdk.sdk, u"simulador");
  // The frota path is resolved against the settings folder, not the working directory.
  EXPECT_EQ(sdk.frota, dir.Path() / "frotas" / "demo.json");
  EXPECT_EQ(sdk.sdkProgID, u"Fabricante.Rep.1");
}

// Only negative limits fall back to 60; zero is kept, as the previous test shows.
TEST(Settings, ANegativeStatementTimeLimitKeepsTheDefault) {
  testing::TempDir dir;
  testing::WriteText(dir.Path() / "SISTEMA.INI", "[config]\r\ntempolimitesql=-5\r\n");
  EXPECT_EQ(ReadConnectionConfig(SettingsFile(dir.Path())).conexao.TempoLimiteSql, 60);
}

// Each case holds one protocol and database value, and says whether the read value should become
// the settings folder joined with that value.
struct DatabaseCase {
  const char* protocol;
  const char* database;
  bool anchored;  // expected: relative to the settings folder
};

std::ostream& operator<<(std::ostream& out, const DatabaseCase& c) {
  return out << c.protocol << " " << c.database;
}

class SqliteDatabasePath : public ::testing::TestWithParam<DatabaseCase> {};

// Only the sqlite protocol, in any letter case, anchors a relative file name. Absolute paths,
// file: URIs, an empty value and other protocols come back as written.
TEST_P(SqliteDatabasePath, RelativeFileCountsFromTheSettingsFolder) {
  testing::TempDir dir;
  testing::WriteText(dir.Path() / "SISTEMA.INI", std::string("[config]\nProtocol=") +
                                                     GetParam().protocol +
                                                     "\nDatabase=" + GetParam().database + "\n");
  const auto config = ReadConnectionConfig(SettingsFile(dir.Path()));
  const std::u16string written = Utf8ToUtf16(GetParam().database);
  // When not anchored, the expected value is the text as written, converted to UTF-16 like the
  // reader's output.
  EXPECT_EQ(config.conexao.Database,
            GetParam().anchored ? (dir.Path() / GetParam().database).u16string() : written);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteDatabasePath,
                         ::testing::Values(DatabaseCase{"sqlite", "aplicacao.db", true},
                                           DatabaseCase{"SQLite", "dados/aplicacao.db", true},
                                           DatabaseCase{"sqlite", "/var/lib/app.db", false},
                                           DatabaseCase{"sqlite", "file:app.db?mode=ro", false},
                                           DatabaseCase{"sqlite", "", false},
                                           DatabaseCase{"odbc", "aplicacao.db", false},
                                           DatabaseCase{"ado", "aplicacao.db", false}));

}  // namespace
}  // namespace quelvar::host
