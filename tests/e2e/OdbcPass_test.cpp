// The real executable over ODBC: the demo databases opened by Debian's SQLite
// ODBC driver through the driver manager, against the embedded backend.

// Runs the executable through a POSIX shell and Debian's drivers: Linux only.
#ifndef _WIN32

#include <gmock/gmock.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "support/OdbcTestDrivers.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ProcessRun {
  int status = -1;
  std::string output;
};

ProcessRun Execute(const std::string& command) {
  ProcessRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// A variable that CTest sets for every test.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    ADD_FAILURE() << name << " is not set (run the test through ctest)";
    return "/nonexistent";
  }
  return value;
}

ProcessRun Quelvar(const std::filesystem::path& folder, const std::string& arguments) {
  return Execute(Quoted(FromEnvironment("QUELVAR_EXE")) + " --dir " + Quoted(folder) + " " +
                 arguments);
}

// The demo workspace (settings, databases, simulated fleet) in `folder`.
void MakeWorkspace(const std::filesystem::path& folder) {
  const std::filesystem::path source = FromEnvironment("QUELVAR_SOURCE_DIR");
  const ProcessRun made =
      Execute(Quoted(source / "scripts" / "make-workspace.sh") + " " + Quoted(folder));
  ASSERT_EQ(made.status, 0) << made.output;
  // The runs' logs are compared line by line.
  testing::ServeOneClockAtATime(folder);
}

// Rewrites the workspace's settings so the same files are reached through ODBC.
void UseOdbc(const std::filesystem::path& folder) {
  std::ifstream in(folder / "SISTEMA.INI", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ini = std::regex_replace(ini, std::regex("Protocol=sqlite"), "Protocol=odbc");
  const std::string odbc = Utf16ToUtf8(SqliteOdbcConnectionString(folder / "aplicacao.db"));
  ini = std::regex_replace(ini, std::regex("Database=[^\r\n]*"), "Database=" + odbc);
  std::ofstream(folder / "SISTEMA.INI", std::ios::binary | std::ios::trunc) << ini;
}

// Every row of every table of a database file, read with the embedded
// backend; moments of time are masked, since two runs never share them.
std::map<std::string, std::multiset<std::string>> Rows(const std::filesystem::path& file) {
  db::Connection connection;
  connection.Settings.Protocol = u"sqlite";
  connection.Settings.Database = Utf8ToUtf16(file.string());
  connection.Connect();
  db::Query tables(connection);
  tables.SQL.Add(u"select name from sqlite_master where type = 'table' order by name");
  tables.Open();
  const std::regex moment(R"(\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(\.\d+)?)");
  std::map<std::string, std::multiset<std::string>> rows;
  for (; !tables.Eof(); tables.Next()) {
    const std::u16string table = tables.FieldByName(u"name").AsString();
    auto& set = rows[Utf16ToUtf8(table)];
    const db::ResultSet result =
        connection.Current().Execute(u"select * from \"" + table + u"\"", {});
    for (const auto& row : result.rows) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        const db::Field field(&row[c]);
        line += Utf16ToUtf8(result.columns[c]) + "=" +
                (field.IsNull() ? "<null>" : Utf16ToUtf8(field.AsString())) + "|";
      }
      set.insert(std::regex_replace(line, moment, "<moment>"));
    }
  }
  return rows;
}

// The log without its time stamps ("hh:nn:ss,zzz - ").
std::string WithoutTimes(const std::string& log) {
  return std::regex_replace(log, std::regex(R"(\d\d:\d\d:\d\d,\d{3} - )"), "");
}

// The pass's own lines: the run's first line names its own database.
std::string PassLines(const std::string& log) {
  std::string text = WithoutTimes(log);
  if (text.starts_with("Comunica\xc3\xa7\xc3\xa3o Quelvar ")) text.erase(0, text.find('\n') + 1);
  return text;
}

class OdbcPass : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = UseTestOdbcDrivers(); !why.empty()) GTEST_SKIP() << why;
  }
  TempDir dir_;
};

TEST_F(OdbcPass, DemoPassLeavesTheSameRowsAsTheEmbeddedBackend) {
  const auto embedded = dir_.Path() / "embutido";
  const auto odbc = dir_.Path() / "odbc";
  MakeWorkspace(embedded);
  MakeWorkspace(odbc);
  UseOdbc(odbc);

  const ProcessRun by_sqlite = Quelvar(embedded, "--once");
  const ProcessRun by_odbc = Quelvar(odbc, "--once");
  ASSERT_EQ(by_sqlite.status, 0) << by_sqlite.output;
  ASSERT_EQ(by_odbc.status, 0) << by_odbc.output;
  EXPECT_THAT(by_odbc.output, HasSubstr("Tudo sincronizado"));
  EXPECT_EQ(PassLines(by_odbc.output), PassLines(by_sqlite.output));
  EXPECT_THAT(by_odbc.output.substr(0, by_odbc.output.find('\n')),
              HasSubstr("iniciado: configura\xc3\xa7\xc3\xa3o " + (odbc / "SISTEMA.INI").string() +
                        "; protocolo odbc, banco Driver={SQLite3};Database="));

  for (const char* file : {"aplicacao.db", "halvoret_afd.db"}) {
    const auto expected = Rows(embedded / file);
    EXPECT_EQ(Rows(odbc / file), expected) << file;
  }
  // The pass really wrote through ODBC: records collected into a table it created.
  EXPECT_FALSE(Rows(odbc / "halvoret_afd.db")["tbafd_00014003750012345"].empty());
}

TEST_F(OdbcPass, ConnectionFailureIsLoggedWithTheDriverManagersMessage) {
  std::ofstream(dir_.Path() / "SISTEMA.INI", std::ios::binary)
      << "[config]\r\nProtocol=odbc\r\nDatabase=Driver=NoSuchDriver;Database=x\r\n";
  const ProcessRun run = Quelvar(dir_.Path(), "--once");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.output, HasSubstr("Falha ao conectar no banco de dados. Mensagem: [01000] "
                                    "[unixODBC][Driver Manager]Can't open lib 'NoSuchDriver'"));
}

// An AFD database name goes into statement text: one that starts with a digit
// is reached, one that could change the statement is refused before any probe.
TEST_F(OdbcPass, CheckReachesAnAfdDatabaseNamedWithDigitsFirstAndRefusesAnUnsafeName) {
  const auto folder = dir_.Path() / "ws";
  MakeWorkspace(folder);
  UseOdbc(folder);
  std::filesystem::rename(folder / "halvoret_afd.db", folder / "2024afd.db");
  auto name_afd = [&](const std::string& name) {
    std::ifstream in(folder / "SISTEMA.INI", std::ios::binary);
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ini = std::regex_replace(ini, std::regex("databaseAFD=[^\r\n]*"), "databaseAFD=" + name);
    std::ofstream(folder / "SISTEMA.INI", std::ios::binary | std::ios::trunc) << ini;
  };
  name_afd("2024afd");
  ProcessRun check = Quelvar(folder, "check");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_THAT(check.output, HasSubstr("Banco AFD 2024afd: OK"));

  name_afd("2024afd.dbo.x --");
  check = Quelvar(folder, "check");
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_THAT(check.output,
              HasSubstr("Banco AFD 2024afd.dbo.x --: ERRO: Nome do banco AFD inválido"));
}

TEST_F(OdbcPass, CheckReportsWhatThePassNeedsAndFailsOnWhatIsMissing) {
  const auto folder = dir_.Path() / "ws";
  MakeWorkspace(folder);
  UseOdbc(folder);
  ProcessRun check = Quelvar(folder, "check");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_THAT(check.output, HasSubstr("Conexão: OK, SQLite 3."));
  EXPECT_THAT(check.output, HasSubstr("tbrep: OK, 4 relógio(s) a visitar na passagem"));
  EXPECT_THAT(check.output, HasSubstr("Banco AFD halvoret_afd: OK"));
  EXPECT_THAT(check.output, HasSubstr("spImportaAfd: OK"));

  // Without the import procedure and the AFD database a pass cannot run;
  // each failure is named with its own message.
  db::Connection connection;
  connection.Settings.Protocol = u"sqlite";
  connection.Settings.Database = Utf8ToUtf16((folder / "aplicacao.db").string());
  connection.Connect();
  connection.Current().Execute(u"drop view spImportaAfd", {});
  connection.Disconnect();
  std::filesystem::remove(folder / "halvoret_afd.db");
  check = Quelvar(folder, "check");
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_THAT(check.output, HasSubstr("tbrep: OK"));
  EXPECT_THAT(check.output, HasSubstr("Banco AFD halvoret_afd: ERRO: Banco de dados halvoret_afd"));
  EXPECT_THAT(check.output, HasSubstr("spImportaAfd: ERRO: procedimento não encontrado"));
  EXPECT_THAT(check.output, HasSubstr("A passagem não pode ser executada."));
  EXPECT_FALSE(std::filesystem::exists(folder / "halvoret_afd.db"));

  // The password never reaches the screen.
  std::ofstream(folder / "SISTEMA.INI", std::ios::binary | std::ios::trunc)
      << "[config]\r\nProtocol=ado\r\nDatabase=Provider=SQLOLEDB;Data Source=127.0.0.1,1\r\n"
         "User=sa\r\nPassword=U2VuaGFAMjAyNA==\r\ndriverODBC=NoSuchDriver\r\n";
  check = Quelvar(folder, "check");
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.output,
              HasSubstr("Cadeia ODBC: Driver={NoSuchDriver};Server=127.0.0.1,1;UID=sa;PWD=****;"));
  EXPECT_THAT(check.output, HasSubstr("Conexão: ERRO: [01000]"));
  EXPECT_THAT(check.output, Not(HasSubstr("Senha@2024")));
}

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
