// Which settings file the real executable reads when no --dir is given, and
// what it says when that file configures nothing: an administrator of the
// installed service types `quelvar status` and must get the service's
// settings, or at least the name of the file that was read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/HostTestSupport.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

#ifndef _WIN32

using ::testing::HasSubstr;

std::filesystem::path Executable() {
  const char* exe = std::getenv("QUELVAR_EXE");
  if (!exe || !*exe) throw std::runtime_error("QUELVAR_EXE is not set (run through ctest)");
  return exe;
}

// The executable copied to `folder`, named quelvar.
std::filesystem::path CopyTo(const std::filesystem::path& folder) {
  // The folder is made first so copy_file has somewhere to write; with default options copy_file
  // fails when the target already exists, so each folder gets exactly one copy.
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Executable(), folder / "quelvar");
  // Owner execute is added on top of whatever permissions the copy got, so the shell below can
  // start it.
  std::filesystem::permissions(folder / "quelvar", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  return folder / "quelvar";
}

// `exe arguments`, started from / with QUELVAR_DIR set to `environment` (unset
// when empty).
ProcessRun RunFrom(const std::filesystem::path& exe, const std::string& environment,
                   const std::string& arguments) {
  // `env -u` drops any QUELVAR_DIR the test process inherited, so an empty `environment` really
  // tests the case with no variable instead of the runner's own setting.
  const std::string variable =
      environment.empty() ? "env -u QUELVAR_DIR " : "env QUELVAR_DIR=" + Quoted(environment) + " ";
  // Starting from / means the result cannot come from the test's current folder.
  return Execute("cd / && " + variable + Quoted(exe) + " " + arguments);
}

TEST(SettingsFolder, DirThenEnvironmentThenTheServiceFolderOfAnInstalledCopyThenItsOwnFolder) {
  TempDir dir;
  // The layout the package and `cmake --install` give: bin/ and share/quelvar/.
  const auto installed = CopyTo(dir.Path() / "usr" / "bin");
  // Only the copy in usr/bin has a sibling share/quelvar with an example settings file; the cases
  // below expect /var/lib/quelvar for that copy, and its own folder for the copy in solto.
  std::filesystem::create_directories(dir.Path() / "usr" / "share" / "quelvar");
  WriteText(dir.Path() / "usr" / "share" / "quelvar" / "SISTEMA.INI.exemplo", "[config]\n");
  const auto loose = CopyTo(dir.Path() / "solto");
  // Neither folder is created: `check` only has to name the file it would read.
  const std::string env = (dir.Path() / "ambiente").string();
  const std::string flag = (dir.Path() / "opcao").string();

  struct Case {
    const char* name;
    std::filesystem::path exe;
    std::string environment;
    std::string arguments;
    std::string settings;  // the file `check` must say it read
  };
  // Precedence traced by the cases: --dir beats QUELVAR_DIR, which beats the installed or own
  // folder, and --dir counts whether it comes before or after the command. The single quotes keep
  // a path with spaces as one shell word.
  const Case cases[] = {
      {"installed", installed, "", "check", "/var/lib/quelvar/SISTEMA.INI"},
      {"installed, environment", installed, env, "check", env + "/SISTEMA.INI"},
      {"installed, environment and --dir", installed, env, "check --dir '" + flag + "'",
       flag + "/SISTEMA.INI"},
      {"--dir before the command", installed, env, "--dir '" + flag + "' check",
       flag + "/SISTEMA.INI"},
      {"not installed", loose, "", "check", (dir.Path() / "solto" / "SISTEMA.INI").string()},
      {"not installed, environment", loose, env, "check", env + "/SISTEMA.INI"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = RunFrom(c.exe, c.environment, c.arguments);
    // On failure the case name and the whole output are printed, since several cases share one
    // expectation.
    EXPECT_THAT(run.output, HasSubstr("Configurações: " + c.settings)) << c.name << "\n"
                                                                       << run.output;
  }
}

TEST(SettingsFolder, EveryMessageOfAMissingDatabaseOrSdkNamesTheFileRead) {
  TempDir dir;
  // The fresh folder holds no SISTEMA.INI, so every expected message must carry this full path and
  // the words "arquivo inexistente".
  const std::string file = (dir.Path() / "SISTEMA.INI").string();
  const std::string database = "Nenhum banco de dados configurado (chave Database vazia em " +
                               file + ", arquivo inexistente)";
  const std::string sdk = "nenhum SDK configurado (chave sdk de " + file + ", arquivo inexistente)";
  struct Case {
    std::string arguments;
    std::string expected;
  };
  // The two SDK cases fail on the SDK setting, while `clock info --rep` must first read the
  // clock's address from tbrep and so fails on the database instead.
  const Case cases[] = {
      {"status", "Falha ao ler a situação dos relógios: " + database},
      {"check", "Conexão: ERRO: " + database},
      {"--once", "Falha ao conectar no banco de dados. Mensagem: " + database},
      {"recoleta --rep 00014003750012345 --de 1 --ate 2",
       "o SDK dos relógios não pode ser usado: " + sdk},
      {"clock info --ip 192.168.0.101 --port 3000",
       "o SDK dos relógios não pode ser usado: " + sdk},
      {"clock info --rep 00014003750012345",
       "o endereço do relógio 00014003750012345 não pôde ser lido de tbrep: " + database},
  };
  for (const auto& c : cases) {
    const ProcessRun run = Quelvar(dir.Path(), c.arguments);
    // Every command with nothing configured must fail with a non-zero status, not just print the
    // message.
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_THAT(run.output, HasSubstr(c.expected)) << c.arguments;
  }

  // With SQLite, an empty Database names the file too.
  WriteText(dir.Path() / "SISTEMA.INI", "[config]\nProtocol=sqlite\n");
  // Naming the SQLite protocol without a Database key switches to the SQLite-specific wording,
  // which must still name the file.
  const ProcessRun run = Quelvar(dir.Path(), "status");
  EXPECT_THAT(run.output, HasSubstr("(nenhum arquivo de banco de dados informado em " + file + ")"))
      << run.output;
}

TEST(SettingsFolder, EveryCommandsHelpListsDir) {
  // Nested subcommands are listed on their own because each one has a help text of its own.
  const std::vector<std::string> commands = {"status",
                                             "check",
                                             "recoleta",
                                             "clock",
                                             "clock info",
                                             "clock config",
                                             "clock employer",
                                             "clock employees",
                                             "clock set-employer",
                                             "clock templates",
                                             "clock templates list",
                                             "clock templates export",
                                             "clock templates delete",
                                             "clock templates import"};
  for (const auto& command : commands) {
    // --help must succeed without any settings or --dir, and from whatever folder the test runs
    // in.
    const ProcessRun run = Execute(Quoted(Executable()) + " " + command + " --help");
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_THAT(run.output, HasSubstr("--dir DIR")) << command << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr("QUELVAR_DIR")) << command;
  }
}

TEST(Edition, VersionAndCheckSayTheLinuxEditionHasTheSimulatorOnly) {
  const ProcessRun version = Execute(Quoted(Executable()) + " --version");
  EXPECT_EQ(version.status, 0);
  // The first line must start with the program name; the edition note follows on a later line.
  EXPECT_TRUE(version.output.starts_with("quelvar ")) << version.output;
  EXPECT_THAT(version.output, HasSubstr("\nLinux edition: clock SDK simulador only (simulated "
                                        "clocks); the SDK com, which reaches real clocks"));

  // Settings brought from a Windows machine.
  TempDir dir;
  MakeWorkspace(dir.Path());
  std::string text = ReadText(dir.Path() / "SISTEMA.INI");
  // 13 is the length of "sdk=simulador". If the workspace lacked that text, find would return npos
  // and replace would throw out_of_range, failing the test.
  text.replace(text.find("sdk=simulador"), 13, "sdk=com");
  WriteText(dir.Path() / "SISTEMA.INI", text);
  const ProcessRun check = Quelvar(dir.Path(), "check");
  // The status is 1 exactly: the check reports an error for the SDK it cannot offer on Linux.
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.output, HasSubstr("sdk: ERRO: com: o SDK com (o servidor de automação do "
                                      "fabricante) existe só na edição Windows"));
}

#endif

}  // namespace
}  // namespace quelvar::testing
