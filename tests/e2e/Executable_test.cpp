// The real executable on workspaces made by the workspace script.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Passagem.h"
#include "host/HostTestSupport.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

using namespace std::chrono_literals;

#ifndef _WIN32

using testing::WaitFor;

// Reads the executable's path from QUELVAR_EXE and throws when it is unset or empty, so a test
// fails instead of starting nothing; as the default argument of Start it is read again at each
// call.
std::filesystem::path Executable() {
  const char* exe = std::getenv("QUELVAR_EXE");
  if (!exe || !*exe) throw std::runtime_error("QUELVAR_EXE is not set");
  return exe;
}

// Starts the executable with its output in a file; returns its process id.
pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& output,
            const std::filesystem::path& executable = Executable()) {
  // `exe` and `args` must outlive `argv`, which only points into them; the const_cast exists
  // because execv takes `char* const*`, and the strings are never written through it.
  const std::string exe = executable.string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // In the child, stdout and stderr both go to one truncated file, so everything the run prints,
  // errors included, can be read back in order; `_exit(127)` runs only when execv fails, and it
  // skips the handlers the child inherited from the test process.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  // The parent returns at once without waiting; the caller must reap the child with WaitFor or
  // waitpid.
  return pid;
}

// The exit status, or -1 when the process did not end within the time.
struct RunResult {
  int status;
  std::vector<std::string> lines;  // output lines, without the time of log lines
};

RunResult RunOnce(const std::filesystem::path& dir) {
  const auto output = dir / "saida.txt";
  // The pass gets 120 s before WaitFor gives up and reports -1.
  const int status = WaitFor(Start({"--once", "--dir", dir.string()}, output), 120s);
  std::istringstream text(testing::ReadText(output));
  RunResult run{status, {}};
  for (std::string line; std::getline(text, line);) {
    // A log line starts with a 12-character time and " - ", for example "19:00:00,000 - Tudo
    // sincronizado", where the dash is found at 12 and "Tudo sincronizado" is kept; any other
    // line, empty ones included, is kept whole.
    const size_t dash = line.find(" - ");
    run.lines.push_back(dash == 12 ? line.substr(dash + 3) : line);
  }
  return run;
}

// Keeps the matching lines in their output order, so a comparison also checks the order in which
// clocks were visited.
std::vector<std::string> StartingWith(const std::vector<std::string>& lines,
                                      const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST(Executable, OnceOnTheDemoWorkspaceVisitsEveryActiveClockAndEndsSynchronised) {
  testing::TempDir dir;
  testing::MakeWorkspace(dir.Path());
  testing::ServeOneClockAtATime(dir.Path());
  const RunResult run = RunOnce(dir.Path());

  // Every clock visited; the demo's 12347 and 12348 fail by design.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(StartingWith(run.lines, "Verificando: "),
            (std::vector<std::string>{"Verificando: 00014003750012345 - Recepção",
                                      "Verificando: 00014003750012346 - Portaria",
                                      "Verificando: 00014003750012347 - Galpão",
                                      "Verificando: 00014003750012348 - Escritório"}));
  ASSERT_FALSE(run.lines.empty());
  // The last line shows that the pass ran to its end after the failed clocks.
  EXPECT_EQ(run.lines.back(), "Tudo sincronizado");

  // debug=1: the day's file holds every log line (not the view's empty
  // lines), each ended by CR LF.
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().starts_with("log_")) logs.push_back(entry.path());
  }
  // One pass in one day writes a single dated log file.
  ASSERT_EQ(logs.size(), 1u);
  const std::string file = testing::ReadText(logs[0]);
  std::vector<std::string> file_lines;
  // The file is split on CR LF, and 15 characters (the time plus " - ") are dropped from each
  // line; text after the last CR LF would be lost, which the ends_with check catches.
  for (size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    file_lines.push_back(file.substr(start + 15, end - start - 15));
  }
  EXPECT_TRUE(file.ends_with("\r\n"));
  std::vector<std::string> logged;
  // Empty lines appear only in the console view, so they are dropped before comparing with the
  // file.
  for (const auto& line : run.lines) {
    if (!line.empty()) logged.push_back(line);
  }
  EXPECT_EQ(file_lines, logged);
}

struct FailureCase {
  const char* name;
  // The prefix that the last output line must start with after the pass fails.
  const char* prepare;  // shell command run in the workspace before the pass
  const char* last_line_prefix;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.name;
}

class ExecutableFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExecutableFailure, OnceExitsWithOne) {
  testing::TempDir dir;
  testing::MakeWorkspace(dir.Path());
  // The preparation runs in the workspace with its output discarded; it must succeed, or the case
  // stops before a pass is run on an unbroken workspace.
  const std::string command =
      "cd '" + dir.Path().string() + "' && " + GetParam().prepare + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const RunResult run = RunOnce(dir.Path());
  EXPECT_EQ(run.status, 1);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_TRUE(run.lines.back().starts_with(GetParam().last_line_prefix)) << run.lines.back();
}

// Each case is named after its `name` field, for example
// ExecutableFailure/OnceExitsWithOne/Cases/NoDatabase.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutableFailure,
    ::testing::Values(FailureCase{"NoDatabase", "rm aplicacao.db",
                                  "Falha ao conectar no banco de dados. Mensagem: "},
                      FailureCase{"NoSettings", "rm SISTEMA.INI",
                                  "Falha ao conectar no banco de dados. Mensagem: "},
                      FailureCase{"NoClockList", "sqlite3 aplicacao.db 'drop table tbrep'",
                                  "EXCEÇÃO: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Executable, WithoutArgumentsRunsTheFirstPassAfterFiveSecondsAndStopsOnSigterm) {
  testing::TempDir dir;
  testing::MakeWorkspace(dir.Path());
  // Without --dir, SISTEMA.INI and the log files are those of the
  // executable's folder, wherever it is started from.
  const auto copy = dir.Path() / "quelvar";
  // The copy runs from the workspace while the test's working directory is elsewhere, so finding
  // SISTEMA.INI and writing the log there proves that the executable's own folder is used.
  std::filesystem::copy_file(Executable(), copy);
  const auto output = dir.Path() / "saida.txt";
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = Start({}, output, copy);

  bool synchronised = false;
  // Polls the output every 50 ms, for at most 60 s, until the first pass ends.
  while (!synchronised && std::chrono::steady_clock::now() - started < 60s) {
    std::this_thread::sleep_for(50ms);
    synchronised = testing::ReadText(output).find("Tudo sincronizado") != std::string::npos;
  }
  const auto first_pass = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(synchronised) << testing::ReadText(output);
  // 4500 ms rather than 5 s leaves room for timing slack between the start of the child and the
  // clock read.
  EXPECT_GE(first_pass, 4500ms);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Run without --once, the process is expected to end with 0 on SIGTERM.
  EXPECT_EQ(WaitFor(pid, 10s), 0);
  EXPECT_NE(testing::ReadText(output).find("Verificando: 00014003750012348 - Escritório"),
            std::string::npos);
  bool log_file = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    log_file = log_file || entry.path().filename().string().starts_with("log_");
  }
  EXPECT_TRUE(log_file);
}

// One clock of the current generation with 400 records; `polls` status asks
// answer "working" before each record (each costs 200 ms of real waiting).
std::string SlowFleet(int polls) {
  // With 400 records and one 200 ms poll per record, a full collection takes about 80 s, so a stop
  // 1.5 s in lands part-way; 0 polls gives the same records without the wait.
  return R"({"relogios": [{
    "endereco": "192.168.0.101", "porta": 3000, "numeroSerie": "00014003750012345",
    "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909", "nomeExibicao": "ANA"}],
    "registros": {"quantidade": 400, "inicio": "2026-11-02T07:00"},
    "falhas": {"pollsTrabalhando": )" +
         std::to_string(polls) + "}}]}";
}

// Runs the sqlite3 command-line tool and strips trailing newlines; the query sits inside double
// quotes, so it may use single quotes only; a failure returns the command prefixed with "erro: ",
// which no expected value matches.
std::string Sql(const std::filesystem::path& database, const std::string& query) {
  const auto output = database.parent_path() / "consulta.txt";
  const std::string command =
      "sqlite3 '" + database.string() + "' \"" + query + "\" > '" + output.string() + "'";
  if (std::system(command.c_str()) != 0) return "erro: " + command;
  std::string text = testing::ReadText(output);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Executable, StopDuringCollectionEndsBetweenRecordsAndTheNextPassResumes) {
  testing::TempDir dir;
  testing::WriteText(dir.Path() / "lenta.json", SlowFleet(1));
  testing::WriteText(dir.Path() / "rapida.json", SlowFleet(0));
  testing::MakeWorkspace(dir.Path(), dir.Path() / "lenta.json");
  testing::ServeOneClockAtATime(dir.Path());
  const auto afd = dir.Path() / "halvoret_afd.db";
  const auto app = dir.Path() / "aplicacao.db";
  const std::string stored = "select count(*), min(nsr), max(nsr) from tbafd_00014003750012345";
  const std::string imported = "select count(*), count(distinct nsr) from tbmarcacao";
  const std::string punches = "select count(*) from tbafd_00014003750012345 where tiporeg = '3'";

  const auto output = dir.Path() / "saida.txt";
  const pid_t pid = Start({"--once", "--dir", dir.Path().string()}, output);
  const auto started = std::chrono::steady_clock::now();
  // Waits for collection to begin, then gives it 1.5 s, about seven records at 200 ms each, before
  // SIGTERM.
  while (testing::ReadText(output).find("Verificando novos registros") == std::string::npos &&
         std::chrono::steady_clock::now() - started < 30s) {
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // A --once pass stopped by SIGTERM is expected to report 128 + SIGTERM, unlike the 0 of the
  // service mode above.
  EXPECT_EQ(WaitFor(pid, 5s), 128 + SIGTERM);
  EXPECT_EQ(testing::ReadText(output).find("Tudo sincronizado"), std::string::npos);

  // Stopped part-way, with every stored punch imported once.
  const std::string partial = Sql(afd, stored);
  // stoi reads the count before the first '|'; with 7 stored, the expected text is
  // "7|000000001|000000007": NSRs start at 1 and end at the count.
  const int count = std::stoi(partial);
  EXPECT_GT(count, 1) << partial;
  EXPECT_LT(count, 400) << partial;
  char expected[40];
  std::snprintf(expected, sizeof expected, "%d|000000001|%09d", count, count);
  EXPECT_EQ(partial, expected) << "records 1 to n, none missing";
  const std::string partial_punches = Sql(afd, punches);
  // Both the row count and the distinct-NSR count of imported punches equal the stored type-3
  // records, so each stored punch was imported, and only once.
  EXPECT_EQ(Sql(app, imported), partial_punches + "|" + partial_punches);

  // The next pass takes up after the last stored record.
  testing::WriteText(dir.Path() / "SISTEMA.INI",
                     std::regex_replace(testing::ReadText(dir.Path() / "SISTEMA.INI"),
                                        std::regex("lenta\\.json"), "rapida.json"));
  // The INI now names rapida.json, the same 400 records without the slow polls.
  const RunResult resumed = RunOnce(dir.Path());
  EXPECT_EQ(resumed.status, 2);  // the clocks missing from its fleet fail
  // All 400 stored, still from 1 with no gap, after the stored part was kept.
  EXPECT_EQ(Sql(afd, stored), "400|000000001|000000400");
  const std::string all_punches = Sql(afd, punches);
  EXPECT_EQ(Sql(app, imported), all_punches + "|" + all_punches);
}

#endif

}  // namespace
}  // namespace quelvar
