// A large fleet from its first pass: 1,000 simulated clocks of 20 records,
// every exchange taking 10 ms, served by real passes of the main window with
// 8, 32 and 64 clocks at once. For each, in a process of its own on fresh
// databases: the first pass (no clock has its AFD table yet) and a later one
// (tables in place, the same records to collect again). Each is compared with
// the ideal max(longest turn, sum of turns / workers), beside the processor
// time of the pass and the process's peak memory.
//
// usage: frota_grande_bench [clocks [workers...]]   (default 1000; 8 32 64)
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "common/Utf.h"
#include "host/TfmMain.h"

namespace {

using namespace quelvar;
using namespace quelvar::bench;

constexpr int kRegistros = 20;
constexpr int kAtrasoMs = 10;

std::string Serial(int i) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "0001400375%07d", i);
  return texto;
}
// 10.0.0.0/8 holds any fleet size the bench takes.
std::string Endereco(int i) {
  return "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) + "." +
         std::to_string(i % 256);
}

void WriteFleet(const std::filesystem::path& file, int relogios) {
  std::ofstream out(file);
  out << R"({"relogios": [)";
  for (int i = 0; i < relogios; ++i) {
    out << (i ? ",\n" : "") << R"({"endereco": ")" << Endereco(i + 1)
        << R"(", "porta": 3000, "numeroSerie": ")" << Serial(i) << R"(", "versaoFirmware": "5.02",
      "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
      "registros": {"quantidade": )"
        << kRegistros << R"(, "inicio": "2020-01-01T07:00"},
      "falhas": {"atrasoMs": )"
        << kAtrasoMs << "}}";
  }
  out << "]}";
}

// The demo's application schema with only the bench's clocks active, and
// each clock's (empty) employee queue, which every turn looks at.
void WriteDatabases(const std::filesystem::path& dir, int relogios) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "aplicacao.db").c_str(), &db);
  Exec(db, Read(std::filesystem::path(QUELVAR_SOURCE_DIR) / "demo" / "aplicacao-00-schema.sql"));
  Exec(db, "update tbrep set ativo = 'N'");
  Exec(db, "begin");
  for (int i = 0; i < relogios; ++i) {
    Exec(db,
         "insert into tbrep (idrep, idempresa, idunidade, descricao, ip, portaip, "
         "modeloequipamento, ativo, comunicalocal) values ('" +
             Serial(i) + "', 1, 1, 'Bancada', '" + Endereco(i + 1) +
             "', 3000, 'QUELVAR671', 'S', 'N')");
  }
  Exec(db, "commit");
  sqlite3_close(db);
  sqlite3_open((dir / "halvoret_afd.db").c_str(), &db);
  Exec(db, "begin");
  for (int i = 0; i < relogios; ++i) {
    Exec(db, "create table tbenviorep_" + Serial(i) +
                 " (pis varchar(14) not null primary key, enviar varchar(1), estanorep "
                 "varchar(1), repcolaborador varchar(1), filtrorep varchar(1), gruporep "
                 "varchar(1))");
  }
  Exec(db, "commit");
  sqlite3_close(db);
}

// The same records to collect again, with every table left in place.
void EmptyTables(const std::filesystem::path& dir, int relogios) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "aplicacao.db").c_str(), &db);
  Exec(db, "attach database '" + (dir / "halvoret_afd.db").string() + "' as afd");
  Exec(db, "begin");
  for (int i = 0; i < relogios; ++i) Exec(db, "delete from afd.tbafd_" + Serial(i));
  Exec(db, "delete from tbmarcacao");
  Exec(db, "commit");
  sqlite3_close(db);
}

struct Medida {
  double passagem = 0;  // seconds, the whole pass
  double ideal = 0;     // seconds
  double cpu = 0;       // seconds of processor time during the pass
  int completos = 0;    // clocks collected whole
  std::string falha;    // the first clock that was not, and why
};

Medida Passa(host::TfmMain& fmMain, int trabalhadores) {
  const double cpu = Cpu();
  const auto inicio = Clock::now();
  fmMain.ExecutaPassagem();
  Medida m;
  m.passagem = Seconds(Clock::now() - inicio);
  m.cpu = Cpu() - cpu;
  double soma = 0;
  double maior = 0;
  for (const auto& r : fmMain.ResultadosUltimaPassagem()) {
    const double d = std::chrono::duration<double>(r.duracao).count();
    soma += d;
    maior = std::max(maior, d);
    if (r.coleta_concluida && r.registros_gravados == kRegistros && !r.Falhou()) {
      ++m.completos;
    } else if (m.falha.empty()) {
      m.falha = Utf16ToUtf8(r.idrep) + ": " + std::to_string(r.registros_gravados) + " records, " +
                Utf16ToUtf8(r.falha);
    }
  }
  m.ideal = std::max(maior, soma / trabalhadores);
  return m;
}

int Executa(int relogios, int trabalhadores) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("frota-grande-bench-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto frota = dir / "frota.json";
  WriteFleet(frota, relogios);
  WriteSettings(dir, "sqlite", (dir / "aplicacao.db").string(), frota);
  std::ofstream(dir / "SISTEMA.INI", std::ios::app)
      << "relogiossimultaneos=" << trabalhadores << "\r\n";
  WriteDatabases(dir, relogios);

  BenchApplication app;
  host::TfmMain fmMain(app, dir);
  fmMain.FormCreate();
  const Medida primeira = Passa(fmMain, trabalhadores);

  EmptyTables(dir, relogios);
  const Medida seguinte = Passa(fmMain, trabalhadores);
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  std::filesystem::remove_all(dir);

  for (const auto& [nome, m] :
       {std::pair{"first pass", primeira}, std::pair{"later pass", seguinte}}) {
    std::printf(
        "%2d at once, %s: %.1f s, ideal %.1f s, ratio %.2f; processor %.1f s; %d of %d "
        "clocks whole\n",
        trabalhadores, nome, m.passagem, m.ideal, m.passagem / m.ideal, m.cpu, m.completos,
        relogios);
  }
  std::printf("%2d at once: peak memory %.0f MiB\n", trabalhadores, uso.ru_maxrss / 1024.0);
  std::fflush(stdout);
  return primeira.completos == relogios && seguinte.completos == relogios ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int relogios = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<int> variantes;
  for (int i = 2; i < argc; ++i) variantes.push_back(std::atoi(argv[i]));
  if (variantes.empty()) variantes = {8, 32, 64};
  std::printf("%d clocks of %d records, %d ms per exchange\n", relogios, kRegistros, kAtrasoMs);
  std::fflush(stdout);
  int falhas = 0;
  for (int trabalhadores : variantes) {
    const pid_t pid = fork();
    if (pid == 0) std::_Exit(Executa(relogios, trabalhadores));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++falhas;
  }
  return falhas == 0 ? 0 : 1;
}
