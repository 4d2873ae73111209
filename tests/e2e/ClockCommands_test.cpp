// `quelvar clock ...` run as an administrator runs it: the real executable on
// a workspace made by the workspace script, against the demo fleet.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar {
namespace {

using namespace std::chrono_literals;

std::filesystem::path FromEnvironment(const char* name) {
  // Throws when the variable is unset or empty, which fails the test that asked for it instead of
  // running an unknown path.
  const char* value = std::getenv(name);
  if (!value || !*value) throw std::runtime_error(std::string(name) + " is not set");
  return value;
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps "\r\n" as written, so tests see the program's bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, before the caller goes
  // on.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One finished run: its exit status, and the full text of stdout and stderr.
struct Saida {
  int status;
  std::string out;
  std::string err;
};

class ClockCommandsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh workspace in its own temporary folder, so edits and files made by one
  // test never reach another.
  void SetUp() override { testing::MakeWorkspace(dir_.Path()); }

  // Runs `quelvar args...` with the workspace's folder, stdin from `input`
  // (or nothing), and waits at most a minute.
  Saida Quelvar(std::vector<std::string> args, const std::string& input = "") {
    // --dir goes first so every command works on this test's workspace. Exec is called directly
    // where a test needs no workspace or points --dir elsewhere.
    args.insert(args.begin(), {"--dir", dir_.Path().string()});
    return Exec(args, input);
  }
  Saida Exec(const std::vector<std::string>& args, const std::string& input = "") {
    const std::string exe = FromEnvironment("QUELVAR_EXE").string();
    // The three streams go through files in the workspace folder, so each run overwrites the
    // previous run's output.
    const auto out = dir_.Path() / "stdout.txt";
    const auto err = dir_.Path() / "stderr.txt";
    const auto in = dir_.Path() / "stdin.txt";
    WriteFile(in, input);
    // argv points into exe and args, which both stay alive until execv. The array ends with the
    // nullptr that execv needs.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // In the child, the files become stdin, stdout and stderr before execv. If execv returns, the
    // child exits with 127.
    if (pid == 0) {
      dup2(open(in.c_str(), O_RDONLY), STDIN_FILENO);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    // The parent polls every 10 ms instead of blocking. A hung run is killed after 60 seconds and
    // reported with status -1 and whatever it wrote.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {-1, ReadFile(out), ReadFile(err)};
      }
      std::this_thread::sleep_for(10ms);
    }
    // A normal exit gives its code. A run ended by a signal gives 128 plus the signal number, so
    // SIGKILL (9) gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out),
            ReadFile(err)};
  }
  // Every demo clock is reached on port 3000; tests change only the address.
  static std::vector<std::string> At(const char* ip) { return {"--ip", ip, "--port", "3000"}; }
  // a is taken by value and returned extended, so Join({"clock", "info"}, At(ip)) builds a full
  // argument list in one expression.
  static std::vector<std::string> Join(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  std::filesystem::path File(const char* name) const { return dir_.Path() / name; }

  testing::TempDir dir_;
};

TEST_F(ClockCommandsTest, ReadsTheDemoClocksAsLinesAndAsJson) {
  Saida info = Quelvar(Join({"clock", "info"}, At("192.168.0.101")));
  ASSERT_EQ(info.status, 0) << info.err;
  // Plain output is one "Name: value" line per field.
  EXPECT_EQ(Lines(info.out),
            (std::vector<std::string>{"VersaoFirmware: 5.02", "ModeloBiometrico: FP-300",
                                      "StatusRep: Em operação", "NumSerieRep: 00014003750012345"}));

  // The clock at .104 answers with a serial number of its own, which the JSON passes through as a
  // string.
  Saida json = Quelvar(Join({"clock", "info", "--json"}, At("192.168.0.104")));
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["NumSerieRep"], "00014003750099999");

  Saida config = Quelvar(Join({"clock", "config", "--json"}, At("192.168.0.101")));
  ASSERT_EQ(config.status, 0) << config.err;
  // ordered_json keeps the keys in output order, so the first key can be checked; plain json
  // stores them sorted.
  const auto valores = nlohmann::ordered_json::parse(config.out);
  EXPECT_EQ(valores.size(), 33u);
  EXPECT_EQ(valores.begin().key(), "InicioHorarioVerao");
  EXPECT_EQ(valores["Porta"], "3000");

  Saida employer = Quelvar(Join({"clock", "employer"}, At("192.168.0.102")));
  ASSERT_EQ(employer.status, 0) << employer.err;
  // Empty fields still print their name, with nothing after the colon.
  EXPECT_EQ(Lines(employer.out),
            (std::vector<std::string>{"RazaoSocial: HALVORET INDUSTRIA E COMERCIO LTDA",
                                      "Local: MATRIZ - PORTARIA", "CNPJ: 11222333000181",
                                      "CPF:", "CEI:"}));
}

TEST_F(ClockCommandsTest, EmployeesAsATableAndAsJson) {
  Saida tabela = Quelvar(Join({"clock", "employees"}, At("192.168.0.101")));
  ASSERT_EQ(tabela.status, 0) << tabela.err;
  const auto linhas = Lines(tabela.out);
  // One header line and four employee rows.
  ASSERT_EQ(linhas.size(), 5u) << tabela.out;
  EXPECT_TRUE(linhas[0].starts_with("Nome ")) << linhas[0];
  EXPECT_NE(linhas[0].find("  NomeExibicao  Pis "), std::string::npos) << linhas[0];
  // Columns line up: every row has its Pis where the header has it.
  const size_t coluna = linhas[0].find("Pis");
  for (size_t i = 1; i < linhas.size(); ++i) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(linhas[i][coluna]))) << linhas[i];
  }

  Saida json = Quelvar(Join({"clock", "employees", "--json"}, At("192.168.0.102")));
  ASSERT_EQ(json.status, 0) << json.err;
  const auto lista = nlohmann::json::parse(json.out);
  // Three employees at .102; each is an object of eight fields with an 11-digit Pis.
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0].size(), 8u);
  EXPECT_EQ(lista[0]["Pis"].get<std::string>().size(), 11u);
}

TEST_F(ClockCommandsTest, FailuresPrintTheClocksAnswerOnStderrAndExitNonZero) {
  struct Caso {
    std::vector<std::string> args;
    std::string texto;
  };
  // .199 is outside the demo fleet and times out like the silent .103. The set-employer document
  // differs from the valid one only in its last digit, and the clock answers with an error.
  const Caso casos[] = {
      {Join({"clock", "info", "--json"}, At("192.168.0.103")), "Timeout"},
      {Join({"clock", "employees"}, At("192.168.0.199")), "Timeout"},
      {Join({"clock", "templates", "list"}, At("192.168.0.103")), "Timeout"},
      {Join({"clock", "set-employer", "--name", "ACME", "--place", "SEDE", "--type", "1",
             "--document", "11222333000182"},
            At("192.168.0.101")),
       "Erro"},
  };
  for (const auto& caso : casos) {
    const Saida run = Quelvar(caso.args);
    // caso.args[1] is the subcommand, used to label any failure.
    EXPECT_EQ(run.status, 1) << caso.args[1];
    // A failure writes nothing on stdout. stderr names the command and address, then gives the
    // clock's answer at the end of a line.
    EXPECT_EQ(run.out, "") << caso.args[1];
    EXPECT_NE(run.err.find(" falhou em "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": " + caso.texto + "\n"), std::string::npos) << run.err;
  }
}

TEST_F(ClockCommandsTest, ByRepTheAddressComesFromTheClockList) {
  Saida porEndereco = Quelvar(Join({"clock", "info"}, At("192.168.0.102")));
  Saida porRep = Quelvar({"clock", "info", "--rep", "00014003750012346"});
  ASSERT_EQ(porRep.status, 0) << porRep.err;
  // --rep must reach the same clock as its address does and give byte-identical output.
  EXPECT_EQ(porRep.out, porEndereco.out);
  EXPECT_NE(porRep.out.find("NumSerieRep: 00014003750012346"), std::string::npos) << porRep.out;

  // A clock that fails is named by the address read for it.
  Saida mudo = Quelvar({"clock", "employer", "--rep", "00014003750012347"});
  // The failing clock's address is taken from the clock list and appears in the message.
  EXPECT_EQ(mudo.status, 1);
  EXPECT_NE(mudo.err.find("clock employer falhou em 192.168.0.103:3000: Timeout"),
            std::string::npos)
      << mudo.err;

  // Only the clocks a pass visits: unknown, inactive, another model.
  for (const char* idrep : {"99999999999999999", "00014003750012349", "00099001230000105"}) {
    Saida fora = Quelvar({"clock", "info", "--rep", idrep});
    EXPECT_EQ(fora.status, 2) << idrep;
    EXPECT_EQ(fora.out, "") << idrep;
    EXPECT_NE(fora.err.find(std::string("nenhum relógio ativo com o identificador ") + idrep),
              std::string::npos)
        << fora.err;
  }
}

TEST_F(ClockCommandsTest, SetEmployerTakesValidData) {
  Saida run = Quelvar(Join({"clock", "set-employer", "--name", "PADARIA SÃO JOÃO", "--place",
                            "LOJA 2", "--type", "1", "--document", "11222333000181"},
                           At("192.168.0.101")));
  EXPECT_EQ(run.status, 0) << run.err;
  // A non-ASCII name is accepted, and success prints one line naming the address.
  EXPECT_EQ(run.out, "empregador gravado em 192.168.0.101:3000\n");
}

TEST_F(ClockCommandsTest, TemplatesMoveFromOneClockToAnother) {
  Saida lista = Quelvar(Join({"clock", "templates", "list"}, At("192.168.0.101")));
  ASSERT_EQ(lista.status, 0) << lista.err;
  // One CPF per line.
  EXPECT_EQ(Lines(lista.out), (std::vector<std::string>{"12345678909", "11144477735"}));

  const std::string arquivo = File("digitais.txt").string();
  Saida exporta =
      Quelvar(Join({"clock", "templates", "export", "-o", arquivo}, At("192.168.0.101")));
  ASSERT_EQ(exporta.status, 0) << exporta.err;
  // One record per line, each a <digital> element that starts with its pis.
  const auto registros = Lines(ReadFile(arquivo));
  ASSERT_EQ(registros.size(), 2u);
  EXPECT_TRUE(registros[0].starts_with("<digital><pis>12345678909</pis><dig1>")) << registros[0];

  // The import lists the second clock afterwards and fails unless every CPF
  // of the file is there.
  Saida importa =
      Quelvar(Join({"clock", "templates", "import", "-i", arquivo}, At("192.168.0.102")));
  EXPECT_EQ(importa.status, 0) << importa.err;
  EXPECT_EQ(importa.out, "2 registro(s) de digitais importado(s) em 192.168.0.102:3000\n");

  // Through a pipe, for one CPF; a CPF without templates is left out aloud.
  Saida um = Quelvar(Join(
      {"clock", "templates", "export", "-o", "-", "--cpf", "11144477735", "--cpf", "52998224725"},
      At("192.168.0.101")));
  // With "-o -" the single record goes to stdout. The CPF without templates is reported on stderr,
  // and the exit status stays 0.
  ASSERT_EQ(um.status, 0) << um.err;
  ASSERT_EQ(Lines(um.out).size(), 1u);
  EXPECT_NE(um.err.find("52998224725: o relógio não tem digitais deste CPF"), std::string::npos)
      << um.err;
  // That stdout is fed back as stdin with "-i -", the way a shell pipe would join the two runs.
  Saida doPipe =
      Quelvar(Join({"clock", "templates", "import", "-i", "-"}, At("192.168.0.102")), um.out);
  EXPECT_EQ(doPipe.status, 0) << doPipe.err;

  // A clock that does not answer takes nothing.
  Saida mudo = Quelvar(Join({"clock", "templates", "import", "-i", arquivo}, At("192.168.0.103")));
  EXPECT_EQ(mudo.status, 1) << mudo.err;

  // A record the clock keeps out is named, though the send itself succeeded.
  WriteFile(File("curto.txt"), "<digital><pis>123</pis><dig1>A</dig1><dig2></dig2></digital>\n");
  Saida curto = Quelvar(Join({"clock", "templates", "import", "-i", File("curto.txt").string()},
                             At("192.168.0.101")));
  // Exit 3 marks an import whose send succeeded but whose records do not all appear on the clock
  // afterwards.
  EXPECT_EQ(curto.status, 3) << curto.err;
  EXPECT_NE(curto.err.find("123: ausente da lista do relógio após a importação"), std::string::npos)
      << curto.err;

  // delete --all reports how many CPFs had their templates removed.
  Saida exclui = Quelvar(Join({"clock", "templates", "delete", "--all"}, At("192.168.0.101")));
  EXPECT_EQ(exclui.status, 0) << exclui.err;
  EXPECT_EQ(exclui.out, "digitais de 2 CPF(s) excluídas em 192.168.0.101:3000\n");
}

TEST_F(ClockCommandsTest, MalformedTemplateFileIsAClearError) {
  const std::pair<std::string, std::string> casos[] = {
      {"<digital><pis>12345678909</pis><dig1>A</dig1><dig2></dig2></DIGITAL>\n", "linha 1"},
      {"\n<digital><pis>12345678909</pis><dig1></dig1><dig2></dig2></digital>\n", "linha 2"},
      {"\r\n\r\n", "não tem registros de digitais"},
  };
  for (const auto& [conteudo, texto] : casos) {
    WriteFile(File("ruim.txt"), conteudo);
    Saida run = Quelvar(Join({"clock", "templates", "import", "-i", File("ruim.txt").string()},
                             At("192.168.0.101")));
    // Each malformed file exits 2 with its reason on stderr.
    EXPECT_EQ(run.status, 2) << texto;
    EXPECT_NE(run.err.find(texto), std::string::npos) << run.err;
  }
}

TEST_F(ClockCommandsTest, BadCommandLinesAreClearErrors) {
  // Each list misuses the command line: no address, --rep combined with --ip or --port, a
  // non-numeric or zero port, a non-numeric type, delete with no selection, a formatted CPF, or a
  // missing input file.
  const std::vector<std::string> casos[] = {
      {"clock"},
      {"clock", "info", "--port", "3000"},
      {"clock", "info", "--ip", "192.168.0.101"},
      {"clock", "info", "--rep", "00014003750012345", "--ip", "192.168.0.101"},
      {"clock", "employer", "--rep", "00014003750012345", "--port", "3000"},
      {"clock", "info", "--ip", "192.168.0.101", "--port", "porta"},
      {"clock", "config", "--ip", "192.168.0.101", "--port", "0"},
      {"clock", "set-employer", "--ip", "192.168.0.101", "--port", "3000", "--name", "A", "--place",
       "B", "--type", "CNPJ", "--document", "1"},
      {"clock", "templates", "delete", "--ip", "192.168.0.101", "--port", "3000"},
      {"clock", "templates", "export", "--ip", "192.168.0.101", "--port", "3000", "--cpf",
       "123.456.789-09", "-o", "x"},
      {"clock", "templates", "import", "--ip", "192.168.0.101", "--port", "3000", "-i",
       "/nenhum/arquivo"},
  };
  for (const auto& args : casos) {
    const Saida run = Quelvar(args);
    EXPECT_NE(run.status, 0) << args.back();
    // Status 128 and above is what Exec returns for a run ended by a signal.
    EXPECT_LT(run.status, 128) << args.back();  // an error, not a crash
    EXPECT_FALSE(run.err.empty()) << args.back();
  }
  const Saida semPorta = Quelvar({"clock", "info", "--ip", "192.168.0.101"});
  // A clock given by --ip alone gives a status of 100 or more and a message saying how to name a
  // clock.
  EXPECT_GE(semPorta.status, 100);
  EXPECT_NE(semPorta.err.find("informe o relógio com --ip e --port, ou com --rep"),
            std::string::npos)
      << semPorta.err;
  // Without a usable settings file nothing is tried.
  const std::filesystem::path vazio = File("vazio");
  std::filesystem::create_directory(vazio);
  // --dir comes last and points at an empty folder with no SISTEMA.INI, so the run stops with
  // status 2 and names the file.
  const Saida sem =
      Exec({"clock", "info", "--ip", "192.168.0.101", "--port", "3000", "--dir", vazio.string()});
  EXPECT_EQ(sem.status, 2);
  EXPECT_NE(sem.err.find("SISTEMA.INI"), std::string::npos) << sem.err;
}

TEST_F(ClockCommandsTest, EveryCommandExplainsItself) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"clock"},
                                             {"clock", "info"},
                                             {"clock", "set-employer"},
                                             {"clock", "templates"},
                                             {"clock", "templates", "export"},
                                             {"clock", "templates", "import"},
                                             {"clock", "templates", "delete"}}) {
    std::vector<std::string> comAjuda = args;
    comAjuda.push_back("--help");
    // Exec adds no --dir, so help must work with no workspace at all: it exits 0 and prints usage
    // and exit statuses on stdout.
    const Saida run = Exec(comAjuda);
    EXPECT_EQ(run.status, 0) << args.back();
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << args.back();
    EXPECT_NE(run.out.find("Exit status"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace quelvar

#endif
