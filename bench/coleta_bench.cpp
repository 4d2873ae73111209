// Collection throughput: one simulated clock of N records (no delays)
// collected into SQLite by a real pass of the main window (identification,
// ColetaNSR, ImportaAfd, AtualizaStatus), beside the same three statements
// per record run bare (prepared once, bound, stepped) on the same databases
// in the same run.
//
// usage: coleta_bench [records]   (default 100000)
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "external/database/SqliteDialect.h"
#include "external/sdk/simulator/FleetFile.h"
#include "host/TfmMain.h"
#include "ui/SystemClock.h"

namespace {

using namespace quelvar;
using Clock = std::chrono::steady_clock;

constexpr char16_t kRelogio[] = u"00014003750012345";
// Second serial for the bare statements, so their AFD rows and punches stay apart from the pass's
// and can be counted against them.
constexpr char16_t kBare[] = u"00014003750000000";

// No operator: every question is answered no, and there are no messages to process.
class BenchApplication : public ui::Application {
 public:
  ui::Clock& Time() override { return clock_; }
  void ProcessMessages() override {}
  bool MessageBox(std::u16string_view) override { return false; }

 private:
  ui::SystemClock clock_;
};

void Check(sqlite3* db, int rc) {
  // ROW and DONE are step results, not errors, so Check can also guard sqlite3_step.
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A raw connection to the application database with the AFD database
// attached and the backend's journal settings.
struct Raw {
  explicit Raw(const std::filesystem::path& dir) {
    Check(db, sqlite3_open((dir / "aplicacao.db").c_str(), &db));
    Exec("attach database '" + (dir / "halvoret_afd.db").string() + "' as halvoret_afd");
    for (const char16_t* schema : {u"main", u"halvoret_afd"}) {
      for (const auto& pragma : db::JournalPragmas(schema)) Exec(Utf16ToUtf8(pragma));
    }
  }
  ~Raw() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    Check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
  }
  // The statement as the backend runs it: the system's text, adapted.
  sqlite3_stmt* Prepare(std::u16string_view text) {
    const std::u16string sql = db::AdaptToSqlite(text).sql;
    sqlite3_stmt* statement = nullptr;
    // The length is in bytes: two per char16_t unit.
    Check(db, sqlite3_prepare16_v2(db, sql.data(), static_cast<int>(sql.size() * 2), &statement,
                                   nullptr));
    return statement;
  }
  // Throws through Check when preparing or stepping fails.
  long long Count(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr));
    Check(db, sqlite3_step(s));
    const long long n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
  }
  sqlite3* db = nullptr;
};

void BindText(sqlite3_stmt* s, int i, const std::u16string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the substr temporaries in
  // Record die as soon as the call returns.
  sqlite3_bind_text16(s, i, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}
void Step(sqlite3* db, sqlite3_stmt* s) {
  Check(db, sqlite3_step(s));
  // Reset after each step so the statement runs again with the next record's bindings.
  sqlite3_reset(s);
}

// The three statements of one record, bare.
class Bare {
 public:
  // Prepared once here; Record only binds and steps, one round per generated line.
  explicit Bare(Raw& raw) : raw_(raw) {
    status_ = raw.Prepare(
        u"update tbrep set dhultimostatus = getdate(), ultimostatus = ?\r\nwhere idrep = ?");
    insert_ = raw.Prepare(u"insert into halvoret_afd.dbo.tbafd_" + std::u16string(kBare) +
                          u" (nsr, tiporeg, conteudo, importado, datahorainclusao) values \r\n"
                          u"(?, ?, ?, ?, getdate()) ");
    import_ = raw.Prepare(u"exec spImportaAfd ?, ?, ?, ?");
  }
  ~Bare() {
    for (auto* s : {status_, insert_, import_}) sqlite3_finalize(s);
  }
  void Record(const std::u16string& linha) {
    BindText(status_, 1, u"Coleta");
    BindText(status_, 2, kBare);
    Step(raw_.db, status_);
    // Characters 0 to 8 become nsr and character 9 becomes tiporeg; the whole line goes to
    // conteudo.
    BindText(insert_, 1, linha.substr(0, 9));
    BindText(insert_, 2, linha.substr(9, 1));
    BindText(insert_, 3, linha);
    BindText(insert_, 4, u"N");
    Step(raw_.db, insert_);
    // The line and the bare serial, with the same two numbers for every record.
    BindText(import_, 1, linha);
    BindText(import_, 2, kBare);
    sqlite3_bind_int64(import_, 3, 1);
    sqlite3_bind_int64(import_, 4, 1);
    Step(raw_.db, import_);
  }

 private:
  Raw& raw_;
  sqlite3_stmt* status_;
  sqlite3_stmt* insert_;
  sqlite3_stmt* import_;
};

// Processor time of this process so far, user and system.
double Cpu() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  // Microseconds to seconds: 2 s and 250000 µs give 2.25.
  auto s = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return s(uso.ru_utime) + s(uso.ru_stime);
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Records for the simulated clock; 100000 when no argument is given.
  const int registros = argc > 1 ? std::atoi(argv[1]) : 100000;
  // A folder named after the process id, so two runs at once do not share files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("coleta-bench-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(dir);
  const std::filesystem::path fonte = QUELVAR_SOURCE_DIR;

  // One clock of the demo's registry, its records generated by the simulator.
  const auto frota = dir / "frota.json";
  std::ofstream(frota) << R"({"relogios": [{"endereco": "192.168.0.101", "porta": 3000,
    "numeroSerie": "00014003750012345", "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
    "registros": {"quantidade": )"
                       << registros << R"(, "inicio": "2020-01-01T07:00"}}]})";
  std::ofstream(dir / "SISTEMA.INI")
      << "[config]\r\nProtocol=sqlite\r\nDatabase=" << (dir / "aplicacao.db").string()
      << "\r\ndatabaseAFD=halvoret_afd\r\ndebug=0\r\nsdk=simulador\r\nfrota=" << frota.string()
      << "\r\n";
  std::ofstream(dir / "halvoret_afd.db");
  std::vector<std::u16string> linhas;
  {
    // The simulator's lines, fetched by serial or else by address, are the very text the pass will
    // collect; the bare statements store the same lines.
    auto relogio = sdk::simulator::LoadFleet(frota)->Find(kRelogio, 3000);
    if (!relogio) relogio = sdk::simulator::LoadFleet(frota)->Find(u"192.168.0.101", 3000);
    for (int n = 1; n <= relogio->LastNsr(); ++n) linhas.push_back(*relogio->Record(n));
  }
  {
    Raw raw(dir);
    // The demo schema with all its clocks inactive, then the bare clock inserted inactive too, so
    // no pass reaches it; its AFD table is made here because only the bare statements write to it.
    raw.Exec(Read(fonte / "demo" / "aplicacao-00-schema.sql"));
    raw.Exec("update tbrep set ativo = 'N'");
    raw.Exec(
        "insert into tbrep (idrep, idempresa, idunidade, modeloequipamento, ativo) values "
        "('00014003750000000', 1, 1, 'BANCADA', 'N')");
    raw.Exec(
        "create table halvoret_afd.tbafd_00014003750000000(nsr varchar(9) NOT NULL, tiporeg "
        "varchar(1) NOT NULL, conteudo varchar(500) NOT NULL, importado char(1) NOT NULL, "
        "datahorainclusao datetime, PRIMARY KEY (nsr))");
  }

  // Bare: half before the pipeline, half after, so neither side alone meets
  // the larger tables and the longer log.
  Raw raw(dir);
  // Bare uses a connection that stays open through the pass, on the same files.
  Bare bare(raw);
  // For 100000 records, 50000 lines go before the pass and 50000 after; an odd count puts the
  // extra line after.
  const size_t metade = linhas.size() / 2;
  auto inicio = Clock::now();
  double cpu = Cpu();
  for (size_t i = 0; i < metade; ++i) bare.Record(linhas[i]);
  Clock::duration tempo_bare = Clock::now() - inicio;
  double cpu_bare = Cpu() - cpu;

  BenchApplication app;
  host::TfmMain fmMain(app, dir);
  fmMain.FormCreate();
  // A pass without clocks loads the fleet (and generates its records) before
  // the clock, so that only the collection is timed.
  fmMain.ExecutaPassagem();
  // Only now does the pipeline's clock become active, so the next pass collects just that clock.
  raw.Exec("update tbrep set ativo = 'S' where idrep = '00014003750012345'");
  inicio = Clock::now();
  cpu = Cpu();
  fmMain.ExecutaPassagem();
  const Clock::duration tempo_coleta = Clock::now() - inicio;
  const double cpu_coleta = Cpu() - cpu;

  inicio = Clock::now();
  cpu = Cpu();
  for (size_t i = metade; i < linhas.size(); ++i) bare.Record(linhas[i]);
  // Both halves add up into one bare time and one processor time.
  tempo_bare += Clock::now() - inicio;
  cpu_bare += Cpu() - cpu;

  const long long coletados =
      raw.Count("select count(*) from halvoret_afd.tbafd_00014003750012345");
  const long long nus = raw.Count("select count(*) from halvoret_afd.tbafd_00014003750000000");
  const long long marcacoes =
      raw.Count("select count(*) from tbmarcacao where idrep = '00014003750012345'");
  const long long marcacoes_bare =
      raw.Count("select count(*) from tbmarcacao where idrep = '00014003750000000'");
  // The comparison holds only if the pass stored every generated line, the bare run stored as
  // many, and both imported the same number of punches.
  if (coletados != static_cast<long long>(linhas.size()) || nus != coletados ||
      marcacoes != marcacoes_bare) {
    std::fprintf(stderr, "counts differ: collected %lld, bare %lld, punches %lld / %lld\n",
                 coletados, nus, marcacoes, marcacoes_bare);
    return 1;
  }
  // Records per wall-clock second for each side.
  const double taxa_coleta = coletados / Seconds(tempo_coleta);
  const double taxa_bare = nus / Seconds(tempo_bare);
  std::printf("records:              %lld (%lld punches imported)\n", coletados, marcacoes);
  std::printf("pass (pipeline):      %.2f s (%.2f s processor), %.0f records/s\n",
              Seconds(tempo_coleta), cpu_coleta, taxa_coleta);
  std::printf("bare statements:      %.2f s (%.2f s processor), %.0f records/s\n",
              Seconds(tempo_bare), cpu_bare, taxa_bare);
  // Above 100 % the pipeline beats the bare rate; the processor ratio is bare over pass, so a pass
  // using 4 s against 2 s bare shows 50 %.
  std::printf("pipeline / bare:      %.1f %% (processor time: %.1f %%)\n",
              100.0 * taxa_coleta / taxa_bare, 100.0 * cpu_bare / cpu_coleta);
  // Reached only when the counts agree; the early return leaves the folder behind.
  std::filesystem::remove_all(dir);
  return 0;
}
