// Backend cost: a first collection of one simulated clock of N records (no
// delays) by a real pass of the main window, once through the embedded SQLite
// backend and once through Debian's SQLite ODBC driver, each on its own copy
// of the same freshly made database files.
//
// usage: odbc_bench [records] [rounds]   (default 10000 records, 1 round)
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "common/Utf.h"
#include "host/TfmMain.h"
#include "support/OdbcTestDrivers.h"

namespace {

using namespace quelvar;
using namespace quelvar::bench;

void Exec(const std::filesystem::path& database, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

long long Count(const std::filesystem::path& database, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  const long long n = bench::Count(db, sql);
  sqlite3_close(db);
  return n;
}

struct Measure {
  double wall = 0;
  double cpu = 0;
};

// One first collection in a copy of `base` through the given connection.
Measure Collect(const std::filesystem::path& base, const std::filesystem::path& dir,
                const std::filesystem::path& frota, bool odbc, long long expected) {
  std::filesystem::remove_all(dir);
  std::filesystem::copy(base, dir);
  const auto app_db = dir / "aplicacao.db";
  if (odbc) {
    WriteSettings(dir, "odbc", Utf16ToUtf8(testing::SqliteOdbcConnectionString(app_db)), frota);
  } else {
    WriteSettings(dir, "sqlite", app_db.string(), frota);
  }
  BenchApplication app;
  host::TfmMain fmMain(app, dir);
  fmMain.FormCreate();
  // A pass without clocks loads the fleet before the clock is timed.
  fmMain.ExecutaPassagem();
  Exec(app_db, "update tbrep set ativo = 'S' where idrep = '00014003750012345'");
  const auto inicio = Clock::now();
  const double cpu = Cpu();
  fmMain.ExecutaPassagem();
  Measure measure{Seconds(Clock::now() - inicio), Cpu() - cpu};

  const long long coletados =
      Count(dir / "halvoret_afd.db", "select count(*) from tbafd_00014003750012345");
  const long long marcacoes =
      Count(app_db, "select count(*) from tbmarcacao where idrep = '00014003750012345'");
  if (coletados != expected || marcacoes <= 0) {
    throw std::runtime_error((odbc ? std::string("odbc") : std::string("embedded")) +
                             ": collected " + std::to_string(coletados) + " of " +
                             std::to_string(expected) + ", " + std::to_string(marcacoes) +
                             " punches imported");
  }
  return measure;
}

}  // namespace

int main(int argc, char** argv) {
  const int registros = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 1;
  // The driver as the tests register it, in an odbcinst.ini of this process.
  if (const std::string why = testing::UseTestOdbcDrivers(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("odbc-bench-" + std::to_string(static_cast<long>(getpid())));
  const auto base = dir / "base";
  std::filesystem::create_directories(base);
  const auto frota = dir / "frota.json";
  WriteFleet(frota, registros);
  Exec(base / "aplicacao.db",
       Read(std::filesystem::path(QUELVAR_SOURCE_DIR) / "demo" / "aplicacao-00-schema.sql"));
  Exec(base / "aplicacao.db", "update tbrep set ativo = 'N'");
  std::ofstream(base / "halvoret_afd.db");

  Measure embedded;
  Measure odbc;
  try {
    // Alternating, so that neither backend always meets a warmer cache.
    for (int r = 0; r < rodadas; ++r) {
      for (const bool by_odbc : {r % 2 != 0, r % 2 == 0}) {
        const Measure m = Collect(base, dir / "run", frota, by_odbc, registros);
        Measure& total = by_odbc ? odbc : embedded;
        total.wall += m.wall;
        total.cpu += m.cpu;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("records per collection: %d, rounds: %d\n", registros, rodadas);
  std::printf("embedded SQLite:        %.2f s (%.2f s processor)\n", embedded.wall / rodadas,
              embedded.cpu / rodadas);
  std::printf("SQLite ODBC driver:     %.2f s (%.2f s processor)\n", odbc.wall / rodadas,
              odbc.cpu / rodadas);
  std::printf("odbc / embedded:        %.2fx wall, %.2fx processor\n", odbc.wall / embedded.wall,
              odbc.cpu / embedded.cpu);
  std::filesystem::remove_all(dir);
  return 0;
}
