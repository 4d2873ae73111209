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
#include <utility>
#include <vector>

#include "common/Utf.h"
#include "e2e/Passagem.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "support/OdbcTestDrivers.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::Execute;
using testing::ProcessRun;
using testing::Quoted;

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

// Every row of every table of a database file, read with the embedded
// backend; moments and lengths of time are masked, since two runs never
// share them.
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
      set.insert(std::regex_replace(std::regex_replace(line, moment, "<moment>"),
                                    std::regex(R"(duracaoms=\d+)"), "duracaoms=<ms>"));
    }
  }
  return rows;
}

// The log without its time stamps ("hh:nn:ss,zzz - ") and the pass's
// duration in its summary line.
std::string WithoutTimes(const std::string& log) {
  return std::regex_replace(std::regex_replace(log, std::regex(R"(\d\d:\d\d:\d\d,\d{3} - )"), ""),
                            std::regex(R"(duração \d+,\d s)"), "duração <s>");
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
  // The demo's two failing clocks fail on both backends alike.
  ASSERT_EQ(by_sqlite.status, 2) << by_sqlite.output;
  ASSERT_EQ(by_odbc.status, 2) << by_odbc.output;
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

// The SQL type of each parameter bound during a run, per statement text (as
// prepared) and parameter number, read from unixODBC's call trace.
std::map<std::pair<std::string, std::string>, std::set<std::string>> BoundTypes(
    const std::filesystem::path& trace) {
  std::ifstream in(trace, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  auto after = [](const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? std::string() : line.substr(at + key.size());
  };
  std::map<std::string, std::string> prepared;  // statement handle -> text
  std::map<std::pair<std::string, std::string>, std::set<std::string>> types;
  for (size_t i = 0; i + 6 < lines.size(); ++i) {
    if (lines[i + 1].find("Entry:") == std::string::npos) continue;
    const std::string handle = after(lines[i + 2], "Statement = ");
    if (lines[i].find("[SQLPrepareW.c]") != std::string::npos) {
      std::string text = after(lines[i + 3], "SQL = [");
      for (size_t j = i + 4; j < lines.size() && lines[j].rfind("[ODBC]", 0) != 0; ++j) {
        text += " " + lines[j];
      }
      prepared[handle] = text;
    } else if (lines[i].find("[SQLBindParameter.c]") != std::string::npos) {
      types[{prepared[handle], after(lines[i + 3], "Param Number = ")}].insert(
          after(lines[i + 6], "SQL Type = "));
    }
  }
  return types;
}

// Keys (nsr, pis, idrep) meet varchar columns: bound as wide text, the server
// would convert the column and scan instead of seeking. Free text stays wide.
TEST_F(OdbcPass, KeysAreBoundAsVarcharAndFreeTextAsWideText) {
  const auto folder = dir_.Path() / "ws";
  MakeWorkspace(folder);
  UseOdbc(folder);
  // The same drivers, with the driver manager's call trace on.
  const auto ini = dir_.Path() / "trace";
  std::filesystem::create_directories(ini);
  const char* drivers = std::getenv("ODBCSYSINI");
  ASSERT_NE(drivers, nullptr);
  std::filesystem::copy_file(std::filesystem::path(drivers) / "odbcinst.ini", ini / "odbcinst.ini");
  const auto trace = dir_.Path() / "trace.log";
  std::ofstream(ini / "odbcinst.ini", std::ios::app)
      << "[ODBC]\nTrace=Yes\nTraceFile=" << trace.string() << "\n";
  const ProcessRun run =
      Execute("ODBCSYSINI=" + Quoted(ini) + " " + Quoted(FromEnvironment("QUELVAR_EXE")) +
              " --dir " + Quoted(folder) + " --once");
  // The demo's two failing clocks make the pass end with 2.
  ASSERT_EQ(run.status, 2) << run.output;

  const auto types = BoundTypes(trace);
  struct Case {
    std::string statement;  // the start of the text as prepared
    std::string number;
    std::string type;
  };
  const std::string varchar = "12 SQL_VARCHAR";
  const std::string wide = "-9 SQL_WVARCHAR";
  const std::string afd = "insert into [halvoret_afd].[tbafd_00014003750012345] (nsr, ";
  const std::string status = "update tbrep set dhultimostatus = ";
  const std::string colabrep = "insert into tbcolabrep (idempresa, idrep, pis, ";
  const std::string fila = "update [halvoret_afd].[tbenviorep_00014003750012345] set enviar";
  const std::vector<Case> cases = {
      {afd, "1", varchar},                                  // nsr
      {afd, "3", wide},                                     // conteudo
      {status, "1", wide},                                  // ultimostatus
      {status, "2", varchar},                               // idrep
      {"insert into spImportaAfd values (", "2", varchar},  // the clock's idrep
      {colabrep, "2", varchar},                             // idrep
      {colabrep, "3", varchar},                             // pis
      {"delete from tbcolabrep", "2", varchar},             // idrep
      {"delete from tbcolabrep", "3", varchar},             // pis
      {fila, "2", varchar},                                 // pis
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    for (const auto& [key, bound] : types) {
      if (key.first.rfind(c.statement, 0) == 0 && key.second == c.number) {
        seen.insert(bound.begin(), bound.end());
      }
    }
    EXPECT_EQ(seen, std::set<std::string>{c.type}) << c.statement << " parameter " << c.number;
  }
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
