// `quelvar check` against every key the settings documentation lists: a
// wrong value of any of them is never passed as OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The executable runs as a child process: Linux only.
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "host/HostTestSupport.h"
#include "host/settings/Settings.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The keys of the table under "## SISTEMA.INI" in docs/settings.md, rows
// "| `key` | ...".
std::vector<std::string> DocumentedKeys() {
  // Reads the settings page from the source tree line by line. The section flag is recomputed at
  // every "## " heading, so only rows between "## SISTEMA.INI" and the next second-level heading
  // count.
  std::istringstream doc(ReadText(SourceDir() / "docs" / "settings.md"));
  // The first cell must hold a key of letters only inside backticks, so a header row such as "|
  // Chave |" or a key with digits or underscores gives no match.
  const std::regex row(R"(^\| `([A-Za-z]+)` \|)");
  std::vector<std::string> keys;
  std::smatch match;
  bool in_section = false;
  for (std::string line; std::getline(doc, line);) {
    if (line.starts_with("## ")) in_section = line == "## SISTEMA.INI";
    // match[1] is the key without its backticks. Keys are kept in the page's order and spelling,
    // duplicates included.
    if (in_section && std::regex_search(line, match, row)) keys.push_back(match[1]);
  }
  return keys;
}

// A socket listening on 127.0.0.1, on a port the system chose.
class Listener {
 public:
  // The zeroed sockaddr_in leaves the port at 0, so bind lets the system pick one, and getsockname
  // then reads the chosen port back into the same struct.
  Listener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // A failing step is reported as a test failure rather than thrown, and the port read
    // afterwards may then be 0.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no listening socket";
    }
    port_ = ntohs(address.sin_port);
  }
  // Closing in the destructor releases the port. A temporary Listener therefore yields a port that
  // is free again once its statement ends, while a named one keeps the port taken for its whole
  // scope.
  ~Listener() { close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A port free a moment ago.
int FreePort() {
  // The temporary Listener is destroyed at the end of this statement, closing the socket before
  // the caller uses the number.
  return Listener().Port();
}

// The workspace's settings with `key=...` lines replaced (regardless of
// case) or added.
void Set(const std::filesystem::path& ws, const std::vector<std::string>& lines) {
  std::string text = ReadText(ws / "SISTEMA.INI");
  for (const auto& line : lines) {
    // The key keeps its '=', so "portastatus=8080" looks for rows starting with "portastatus=" and
    // does not match a longer key such as "portastatus2=".
    const std::string key = line.substr(0, line.find('=') + 1);
    // Each line is applied to the text left by the previous ones, so later lines of the same call
    // see the earlier edits.
    std::istringstream in(text);
    std::string out;
    bool replaced = false;
    for (std::string row; std::getline(in, row);) {
      // Only the first row whose start equals the key, compared as UTF-16 while ignoring ASCII
      // case, is replaced.
      if (!replaced && EqualsIgnoringAsciiCase(U16(row.substr(0, key.size())), U16(key))) {
        // getline leaves the '\r' of the file's CRLF endings on each row, so the new row gets one
        // too before the '\n' is added back.
        row = line + "\r";
        replaced = true;
      }
      out += row + "\n";
    }
    // With no match the rebuilt text is dropped and the line is appended with CRLF as a new last
    // row.
    text = replaced ? out : text + line + "\r\n";
  }
  WriteText(ws / "SISTEMA.INI", text);
}

// One wrong setting and the line of `quelvar check` that must report it.
struct Case {
  std::string label;               // the line of the check that must tell it
  std::vector<std::string> lines;  // settings lines that make the mistake
  std::string expected;            // "ERRO: ..." or "AVISO: ...", a prefix of the text
};

// Streams only the settings lines, separated by "; ", so a failing expectation names the case that
// produced it.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  for (const auto& line : c.lines) out << line << "; ";
  return out;
}

class CheckKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWorkspace(ws_);
    // Snapshot of the demo settings, taken once per test. Expect restores it before every case so
    // no mistake carries over into the next one.
    original_ = ReadText(ws_ / "SISTEMA.INI");
  }

  // The case's mistake on the demo settings: its line tells it, no line of
  // that key says OK, and the exit status follows the kind of problem.
  void Expect(const Case& c) {
    WriteText(ws_ / "SISTEMA.INI", original_);
    Set(ws_, c.lines);
    const ProcessRun run = Quelvar(ws_, "check");
    // Prefixing "\n" anchors the label at the start of a line, so the same text inside another
    // item's message does not count.
    EXPECT_THAT(run.output, HasSubstr("\n" + c.label + ": " + c.expected)) << c << "\n"
                                                                           << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("\n" + c.label + ": OK"))) << c << "\n" << run.output;
    // ERRO cases must exit with status 1, while AVISO cases still exit 0, so a warning alone does
    // not fail the check.
    const bool error = c.expected.starts_with("ERRO");
    EXPECT_EQ(run.status, error ? 1 : 0) << c << "\n" << run.output;
    last_output_ = run.output;
  }

  TempDir dir_;
  // ws_ lives under the temporary directory and goes away with it; members are built in
  // declaration order, so dir_ exists before this path is formed.
  std::filesystem::path ws_ = dir_.Path() / "ws";
  std::string original_;
  std::string last_output_;
};

TEST_F(CheckKeys, EveryDocumentedKeyWithAWrongValueIsNamed) {
  // Computed once before the table because the enderecostatus case writes a concrete port next to
  // the wrong address.
  const std::string free_port = std::to_string(FreePort());
  // Keyed by the documented spelling, which is matched exactly below. The enderecostatus entry
  // sets portastatus too, and both lines go through one Set call in order.
  const std::map<std::string, Case> wrong = {
      {"temposinc", {"temposinc", {"temposinc=0"}, "AVISO: 0 é menos que 1 minuto: usado 1"}},
      {"cpfpadrao", {"cpfpadrao", {"cpfpadrao=28461357036"}, "ERRO: 28461357036: dígitos"}},
      {"debug", {"debug", {"debug=sim"}, "ERRO: \"sim\" não é um número inteiro"}},
      {"HostName", {"HostName", {"HostName=servidor"}, "AVISO: ignorada com Protocol=sqlite"}},
      {"Database", {"Database", {"Database=nao-existe.db"}, "ERRO: arquivo "}},
      {"User", {"User", {"User=sa"}, "AVISO: ignorada com Protocol=sqlite"}},
      {"Password",
       {"Password", {"Password=Senha@2024"}, "AVISO: tem caracteres que o Base64 não usa"}},
      {"Protocol",
       {"Protocol", {"Protocol=sqlserver"}, "ERRO: \"sqlserver\" não é um protocolo conhecido"}},
      {"databaseAFD", {"databaseAFD", {"databaseAFD=outro_afd"}, "ERRO: arquivo "}},
      {"driverODBC",
       {"driverODBC", {"driverODBC=SQL Server"}, "AVISO: ignorada com Protocol=sqlite"}},
      {"sdk", {"sdk", {"sdk=simulator"}, "ERRO: \"simulator\" não é um SDK conhecido"}},
      {"frota", {"frota", {"frota=nao-existe.json"}, "ERRO: simulador: "}},
      {"sdkProgID", {"sdkProgID", {"sdkProgID=Rep.Sdk"}, "AVISO: ignorada com sdk=simulador"}},
      {"relogiossimultaneos",
       {"relogiossimultaneos", {"relogiossimultaneos=0"}, "AVISO: 0 está fora de 1 a 64: usado 1"}},
      {"falhasalerta", {"falhasalerta", {"falhasalerta=0"}, "AVISO: 0 é menos que 1: usado 1"}},
      {"comandoalerta",
       {"comandoalerta",
        {"comandoalerta=avisa-quelvar-inexistente -x"},
        "AVISO: programa \"avisa-quelvar-inexistente\" não encontrado no PATH"}},
      {"portastatus", {"portastatus", {"portastatus=70000"}, "AVISO: 70000 não é uma porta"}},
      {"enderecostatus",
       {"enderecostatus",
        {"portastatus=" + free_port, "enderecostatus=192.0.2.1"},
        "AVISO: \"192.0.2.1\" não é um endereço desta máquina"}},
      {"tempolimitesql",
       {"tempolimitesql", {"tempolimitesql=-5"}, "AVISO: -5 é negativo: usado o padrão de 60"}},
      {"diaslog",
       {"diaslog",
        {"diaslog=abc"},
        "ERRO: \"abc\" não é um número inteiro: usado o "
        "padrão 90"}},
  };
  const std::vector<std::string> documented = DocumentedKeys();
  // The page lists at least 19 keys. This floor stops a broken parse that finds few or no rows
  // from passing the loop below without trying anything.
  ASSERT_GE(documented.size(), 19u);
  // The run's list of known keys is the documented one.
  std::set<std::u16string> run_keys(std::begin(host::kChavesConfig), std::end(host::kChavesConfig));
  // Both sides are sets of UTF-16 strings, so order and duplicates are ignored, but every key must
  // appear on both sides with identical case.
  std::set<std::u16string> doc_keys;
  for (const auto& key : documented) doc_keys.insert(U16(key));
  EXPECT_EQ(run_keys, doc_keys);

  for (const auto& key : documented) {
    const auto found = wrong.find(key);
    // A documented key without an entry is reported and skipped so the remaining keys still run.
    // Table entries the page does not list are never tried.
    if (found == wrong.end()) {
      ADD_FAILURE() << "no wrong value tried for the documented key " << key;
      continue;
    }
    Expect(found->second);
  }
  // The password is never shown, not even in part.
  WriteText(ws_ / "SISTEMA.INI", original_);
  Set(ws_, {"Password=Senha@2024"});
  // "Senha" is the start of the plain value written above, so its absence from both the text and
  // the JSON output shows no part of it is printed.
  EXPECT_THAT(Quelvar(ws_, "check").output, Not(HasSubstr("Senha")));
  EXPECT_THAT(Quelvar(ws_, "check --json").output, Not(HasSubstr("Senha")));
}

TEST_F(CheckKeys, EachKindOfMistakeSaysWhatTheRunUsesInstead) {
  // Kept alive for the whole test so its port stays taken when the portastatus case names it.
  Listener in_use;
  const std::filesystem::path not_executable = dir_.Path() / "alerta.sh";
  // A file holding only a shebang line, which the comandoalerta case expects to be reported as not
  // executable.
  WriteText(not_executable, "#!/bin/sh\n");
  const Case cases[] = {
      {"relogiossimultaneos",
       {"relogiossimultaneos=abc"},
       "ERRO: \"abc\" não é um número inteiro: usado o padrão 4"},
      {"relogiossimultaneos", {"relogiossimultaneos=-3"}, "AVISO: -3 está fora de 1 a 64: usado 1"},
      {"relogiossimultaneos",
       {"relogiossimultaneos=1000"},
       "AVISO: 1000 está fora de 1 a 64: usado 64"},
      {"temposinc", {"temposinc=-5"}, "AVISO: -5 é menos que 1 minuto: usado 1 minuto"},
      {"temposync", {"temposync=5"}, "AVISO: chave desconhecida, ignorada; quis dizer temposinc?"},
      {"relogiossimultaneo",
       {"relogiossimultaneo=2"},
       "AVISO: chave desconhecida, ignorada; quis dizer relogiossimultaneos?"},
      {"porta_status",
       {"porta_status=8080"},
       "AVISO: chave desconhecida, ignorada; quis dizer portastatus?"},
      {"xyz", {"xyz=2"}, "AVISO: chave desconhecida, ignorada. As chaves conhecidas estão em "},
      {"portastatus",
       {"portastatus=" + std::to_string(in_use.Port())},
       "AVISO: " + std::to_string(in_use.Port()) + " já está em uso em 127.0.0.1"},
      {"portastatus", {"portastatus=-1"}, "AVISO: -1 não é uma porta (1 a 65535)"},
      {"Password", {"Password=!!!"}, "AVISO: nenhum caractere do Base64: a senha usada fica vazia"},
      {"Password", {"Password=Senha2024"}, "AVISO: o número de caracteres não forma Base64"},
      {"Password", {"Password=SenhaForte"}, "AVISO: decodificada não forma um texto"},
      {"Password", {"Paarjshc=E5BvlMKFCcAcAJ=="}, "AVISO: ignorada com Protocol=sqlite"},
      {"comandoalerta",
       {"comandoalerta=" + not_executable.string() + " --urgente"},
       "AVISO: " + not_executable.string() + " não é um arquivo executável"},
      {"comandoalerta",
       {"comandoalerta=" + (dir_.Path() / "nada").string()},
       "AVISO: " + (dir_.Path() / "nada").string() + " não existe"},
      {"databaseAFD", {"databaseAFD=afd-2"}, "ERRO: \"afd-2\" não serve como nome de banco"},
      {"Database", {"Database="}, "ERRO: vazio: informe o arquivo do banco da aplicação"},
  };
  // Each case starts from original_, so the cases are independent of their order.
  for (const auto& c : cases) Expect(c);

  // Rewrites from the snapshot, adding a debug line after the demo's own and then a second
  // [config] section. Both the repeated key and the repeated section must be reported.
  WriteText(ws_ / "SISTEMA.INI", original_ + "debug=0\r\n[config]\r\ntemposinc=5\r\n");
  const ProcessRun twice = Quelvar(ws_, "check");
  EXPECT_THAT(twice.output, HasSubstr("\ndebug: AVISO: escrita mais de uma vez em [config]"));
  EXPECT_THAT(twice.output, HasSubstr("\nSeção [config]: AVISO: aparece mais de uma vez"));
}

TEST_F(CheckKeys, RightValuesPassAsOk) {
  const std::string port = std::to_string(FreePort());
  Set(ws_, {"relogiossimultaneos=8", "falhasalerta=2", "diaslog=0", "portastatus=" + port,
            "comandoalerta=LANG=C 'cat' > /dev/null", "#temposinc=3"});
  const ProcessRun run = Quelvar(ws_, "check");
  EXPECT_EQ(run.status, 0) << run.output;
  // The demo's own warning (a clock without its queue table) aside.
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": AVISO") != std::string::npos) {
      // A line starting with "#" adds no warning: every AVISO line must be the demo's queue
      // warning.
      EXPECT_TRUE(line.starts_with("Fila de envio ")) << line;
    }
  }
  EXPECT_THAT(run.output, HasSubstr("\nrelogiossimultaneos: OK, 8\n"));
  EXPECT_THAT(run.output, HasSubstr("\nportastatus: OK, http://127.0.0.1:" + port + "/\n"));
  EXPECT_THAT(run.output, HasSubstr("\ndiaslog: OK, 0, os arquivos diários do log são guardados"));
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\ncomandoalerta: OK, programa /.*/cat\n")))
      << run.output;
  EXPECT_THAT(run.output, HasSubstr("\nDatabase: OK, "));
}

}  // namespace
}  // namespace quelvar::testing

#endif  // _WIN32
