// A fleet served in parallel: 20 simulated clocks of 200 records, every
// exchange taking 5 ms, beside one clock whose records never become ready.
// Real passes of the main window with 1, 4 and 8 clocks at once, each in its
// own process (a stop request lasts for the whole process) on its own fresh
// databases. Once every healthy clock is collected a stop is requested, so the
// stuck clock's turn ends inside its poll.
//
// usage: fleet_bench [workers...]   (default 1 4 8)
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "common/Utf.h"
#include "external/sdk/simulator/FleetFile.h"
#include "host/TfmMain.h"
#include "ui/StopRequest.h"

namespace {

using namespace quelvar;
using namespace quelvar::bench;
using namespace std::chrono_literals;

constexpr int kSaudaveis = 20;
constexpr int kRegistros = 200;
constexpr int kAtrasoMs = 5;

std::string Serial(int i) {
  char texto[18];
  std::snprintf(texto, sizeof texto, "000140037500200%02d", i);
  return texto;
}
std::string Endereco(int i) {
  return "10.0.0." + std::to_string(i);
}

// Clock 0 is the stuck one, clocks 1 to 20 the healthy ones.
void WriteFleet(const std::filesystem::path& file) {
  std::ofstream out(file);
  out << R"({"relogios": [)";
  for (int i = 0; i <= kSaudaveis; ++i) {
    out << (i ? ",\n" : "") << R"({"endereco": ")" << Endereco(i + 1)
        << R"(", "porta": 3000, "numeroSerie": ")" << Serial(i) << R"(", "versaoFirmware": "5.02",
      "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
      "registros": {"quantidade": )"
        << kRegistros << R"(, "inicio": "2020-01-01T07:00"},
      "falhas": {"atrasoMs": )"
        << kAtrasoMs << (i == 0 ? R"(, "coletaPresa": true)" : "") << "}}";
  }
  out << "]}";
}

// The demo's application schema with only the bench's clocks active; the
// stuck clock first in the list, or last with a single worker (where it would
// otherwise hold the only worker for the whole poll limit).
void WriteDatabases(const std::filesystem::path& dir, bool presa_primeiro) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "aplicacao.db").c_str(), &db);
  Exec(db, Read(std::filesystem::path(QUELVAR_SOURCE_DIR) / "demo" / "aplicacao-00-schema.sql"));
  Exec(db, "update tbrep set ativo = 'N'");
  std::vector<int> ordem;
  for (int i = 1; i <= kSaudaveis; ++i) ordem.push_back(i);
  ordem.insert(presa_primeiro ? ordem.begin() : ordem.end(), 0);
  for (int i : ordem) {
    Exec(db,
         "insert into tbrep (idrep, idempresa, idunidade, descricao, ip, portaip, "
         "modeloequipamento, ativo, comunicalocal) values ('" +
             Serial(i) + "', 1, 1, 'Bancada', '" + Endereco(i + 1) +
             "', 3000, 'QUELVAR671', 'S', 'N')");
  }
  sqlite3_close(db);
  // Each clock's employee queue, empty: the turns look at it after collecting.
  sqlite3_open((dir / "halvoret_afd.db").c_str(), &db);
  for (int i : ordem) {
    Exec(db, "create table tbenviorep_" + Serial(i) +
                 " (pis varchar(14) not null primary key, enviar varchar(1), estanorep "
                 "varchar(1), repcolaborador varchar(1), filtrorep varchar(1), gruporep "
                 "varchar(1))");
  }
  sqlite3_close(db);
}

// Asks for a stop once every healthy clock has all its punches imported, and
// a moment more for the request after each last line that ends its turn.
void PedeParadaAoFim(const std::filesystem::path& dir, long long marcacoes,
                     const std::atomic<bool>& fim, std::chrono::system_clock::time_point& pedido) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "aplicacao.db").c_str(), &db);
  sqlite3_busy_timeout(db, 1000);
  const std::string importados =
      "select count(*) from tbmarcacao where idrep <> '" + Serial(0) + "'";
  while (!fim.load() && Count(db, importados) < marcacoes) std::this_thread::sleep_for(10ms);
  sqlite3_close(db);
  std::this_thread::sleep_for(200ms);
  pedido = std::chrono::system_clock::now();
  ui::RequestStop(15);
}

double Ms(std::chrono::system_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int Executa(int trabalhadores) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("fleet-bench-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto frota = dir / "frota.json";
  WriteFleet(frota);
  WriteSettings(dir, "sqlite", (dir / "aplicacao.db").string(), frota);
  std::ofstream(dir / "SISTEMA.INI", std::ios::app)
      << "relogiossimultaneos=" << trabalhadores << "\r\n";
  WriteDatabases(dir, trabalhadores > 1);

  BenchApplication app;
  host::TfmMain fmMain(app, dir);
  fmMain.FormCreate();
  // Loads the fleet (and generates its records) outside the timed pass.
  {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "aplicacao.db").c_str(), &db);
    Exec(db, "update tbrep set ativo = 'N'");
    fmMain.ExecutaPassagem();
    Exec(db,
         "update tbrep set ativo = 'S' where modeloequipamento = 'QUELVAR671' and descricao "
         "= 'Bancada'");
    sqlite3_close(db);
  }

  std::atomic<bool> fim{false};
  std::chrono::system_clock::time_point pedido{};
  long long marcacoes = 0;
  {
    auto relogio = sdk::simulator::LoadFleet(frota)->Find(U16(Endereco(2)), 3000);
    for (std::int32_t n = 1; n <= relogio->LastNsr(); ++n) {
      const auto linha = relogio->Record(n);
      if (linha && linha->size() > 9 && (*linha)[9] == u'3') ++marcacoes;
    }
  }
  std::thread vigia([&] { PedeParadaAoFim(dir, marcacoes * kSaudaveis, fim, pedido); });
  const auto inicio = std::chrono::system_clock::now();
  fmMain.ExecutaPassagem();
  const auto fim_passagem = std::chrono::system_clock::now();
  fim = true;
  vigia.join();

  std::chrono::system_clock::time_point ultimo_saudavel = inicio;
  std::chrono::system_clock::time_point fim_presa{};
  double soma = 0;
  double maior = 0;
  int concluidos = 0;
  for (const auto& r : fmMain.ResultadosUltimaPassagem()) {
    const auto termino = r.inicio + r.duracao;
    if (Utf16ToUtf8(r.idrep) == Serial(0)) {
      fim_presa = termino;
      continue;
    }
    if (r.coleta_concluida && r.registros_gravados == kRegistros && !r.Falhou()) {
      ++concluidos;
    } else {
      std::fprintf(stderr, "%s: %lld records stored, %s\n", Utf16ToUtf8(r.idrep).c_str(),
                   static_cast<long long>(r.registros_gravados), Utf16ToUtf8(r.falha).c_str());
    }
    ultimo_saudavel = std::max(ultimo_saudavel, termino);
    soma += static_cast<double>(r.duracao.count());
    maior = std::max(maior, static_cast<double>(r.duracao.count()));
  }
  std::filesystem::remove_all(dir);
  if (concluidos != kSaudaveis) {
    std::fprintf(stderr, "%d workers: %d of %d healthy clocks collected whole\n", trabalhadores,
                 concluidos, kSaudaveis);
    return 1;
  }
  const double ideal = std::max(maior, soma / trabalhadores);
  // With more than one worker the stuck clock is taken first and holds one
  // worker for the whole pass: the healthy clocks have one worker fewer.
  const int livres = trabalhadores > 1 ? trabalhadores - 1 : 1;
  const double ideal_livres = std::max(maior, soma / livres);
  const double passagem = Ms(ultimo_saudavel - inicio);
  std::printf(
      "%d at once: healthy clocks done in %.0f ms; longest clock %.0f ms, sum %.0f ms\n"
      "  ideal max(longest, sum/%d) %.0f ms, ratio %.2f; with %d free workers %.0f ms, ratio "
      "%.2f\n"
      "  stuck clock's turn ended %.0f ms after the stop request, the pass %.0f ms after it\n",
      trabalhadores, passagem, maior, soma, trabalhadores, ideal, passagem / ideal, livres,
      ideal_livres, passagem / ideal_livres, Ms(fim_presa - pedido), Ms(fim_passagem - pedido));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> variantes;
  for (int i = 1; i < argc; ++i) variantes.push_back(std::atoi(argv[i]));
  if (variantes.empty()) variantes = {1, 4, 8};
  std::printf("%d clocks of %d records, %d ms per exchange, plus one stuck clock\n", kSaudaveis,
              kRegistros, kAtrasoMs);
  std::fflush(stdout);
  int falhas = 0;
  for (int trabalhadores : variantes) {
    const pid_t pid = fork();
    if (pid == 0) std::_Exit(Executa(trabalhadores));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++falhas;
  }
  return falhas == 0 ? 0 : 1;
}
