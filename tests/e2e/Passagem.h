// Passes of the real executable on a workspace, and its databases read back.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/simulator/FleetFile.h"
#include "host/HostTestSupport.h"
#include "support/OdbcTestDrivers.h"

namespace quelvar::testing {

using Linhas = std::vector<std::u16string>;

// `quelvar <args> --dir dir` in the background (`--once` unless other
// arguments are given), its output in dir/saida.txt or the file named.
inline pid_t Inicia(const std::filesystem::path& dir,
                    const std::vector<std::string>& argumentos = {"--once"},
                    const std::string& arquivo_saida = "saida.txt") {
  const char* exe = std::getenv("QUELVAR_EXE");
  if (!exe) throw std::runtime_error("QUELVAR_EXE is not set");
  std::vector<std::string> textos = argumentos;
  textos.insert(textos.end(), {"--dir", dir.string()});
  const std::string saida = (dir / arquivo_saida).string();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(exe)};
    for (auto& texto : textos) argv.push_back(texto.data());
    argv.push_back(nullptr);
    const int fd = open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execv(exe, argv.data());
    _exit(127);
  }
  return pid;
}

// Rewrites the workspace's settings so the same files are reached through
// ODBC, by the SQLite ODBC driver (see UseTestOdbcDrivers).
inline void UseOdbc(const std::filesystem::path& folder) {
  std::ifstream in(folder / "SISTEMA.INI", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ini = std::regex_replace(ini, std::regex("Protocol=sqlite"), "Protocol=odbc");
  const std::string odbc = Utf16ToUtf8(SqliteOdbcConnectionString(folder / "aplicacao.db"));
  ini = std::regex_replace(ini, std::regex("Database=[^\r\n]*"), "Database=" + odbc);
  std::ofstream(folder / "SISTEMA.INI", std::ios::binary | std::ios::trunc) << ini;
}

// The exit code of a pass that visited every clock while one of them failed:
// the demo's 12347 (no answer) and 12348 (another serial) always do.
inline constexpr int kPassagemComFalha = 2;

// The exit status of a started executable (128 + the signal when one ended
// it), or -1 when it was still running after `limite` and was killed.
inline int WaitFor(pid_t pid, std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > prazo) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every record of the simulated clock at an address (port 3000) of a fleet
// file, in NSR order.
inline Linhas Registros(const std::filesystem::path& frota, std::u16string_view ip) {
  auto relogio = sdk::simulator::LoadFleet(frota)->Find(ip, 3000);
  Linhas linhas;
  for (std::int32_t n = 1; n <= relogio->LastNsr(); ++n) {
    if (auto linha = relogio->Record(n)) linhas.push_back(*linha);
  }
  return linhas;
}

// The punches among records (tenth character 3): what the demo's import
// puts into tbmarcacao.
inline Linhas Batidas(const Linhas& registros) {
  Linhas batidas;
  for (const auto& l : registros) {
    if (l.size() > 9 && l[9] == u'3') batidas.push_back(l);
  }
  return batidas;
}

// Runs the executable to its end, expects the exit code and returns its
// output. Without arguments, one pass.
inline std::string Passa(const std::filesystem::path& dir,
                         const std::vector<std::string>& argumentos = {"--once"}, int codigo = 0) {
  const pid_t pid = Inicia(dir, argumentos);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == codigo) << status;
  return ReadText(dir / "saida.txt");
}

// The workspace's databases, read as the application would.
class Bancos {
 public:
  explicit Bancos(const std::filesystem::path& dir) {
    conexao_.Settings.Protocol = u"sqlite";
    conexao_.Settings.Database = U16((dir / "aplicacao.db").string());
    conexao_.Connect();
  }
  Linhas Coluna(const std::u16string& consulta) {
    db::Query q(conexao_);
    q.SQL.Add(consulta);
    q.Open();
    Linhas valores;
    for (; !q.Eof(); q.Next()) valores.push_back(q.FieldByName(u"v").AsString());
    return valores;
  }
  void Executa(const std::u16string& instrucao) {
    db::Query q(conexao_);
    q.SQL.Add(instrucao);
    q.ExecSQL();
  }
  Linhas Afd(const std::u16string& idrep) {
    return Coluna(u"select conteudo as v from halvoret_afd.dbo.tbafd_" + idrep + u" order by nsr");
  }
  Linhas Marcacoes(const std::u16string& idrep) {
    return Coluna(u"select linha as v from tbmarcacao where idrep = '" + idrep + u"' order by nsr");
  }

 private:
  db::Connection conexao_;
};

// Every hand-over to the import procedure, beside what the procedure keeps:
// its table ignores a repeated record, so only this shows a record handed
// over twice.
inline void ContaEntregas(Bancos& bancos) {
  bancos.Executa(u"create table entregas (idrep text, linha text)");
  bancos.Executa(
      u"create trigger spImportaAfd_entregas instead of insert on spImportaAfd "
      u"begin insert into entregas values (new.idrep, new.linha); end");
}

// Each stored record of the clock, with how often it was handed over.
inline std::map<std::u16string, int> Entregas(Bancos& bancos, const std::u16string& idrep) {
  std::map<std::u16string, int> vezes;
  for (const auto& linha :
       bancos.Coluna(u"select linha as v from entregas where idrep = '" + idrep + u"'")) {
    ++vezes[linha];
  }
  return vezes;
}

inline bool Contem(const std::string& texto, const std::u16string& linha) {
  return texto.find(Utf16ToUtf8(linha)) != std::string::npos;
}

}  // namespace quelvar::testing

#endif
