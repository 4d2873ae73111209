#pragma once

// What the benchmarks share: an application without operator, processor
// time, and a workspace of one simulated clock.
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/Application.h"
#include "ui/SystemClock.h"

namespace quelvar::bench {

using Clock = std::chrono::steady_clock;

// The clock every benchmark collects from.
constexpr char16_t kRelogio[] = u"00014003750012345";

class BenchApplication : public ui::Application {
 public:
  ui::Clock& Time() override { return clock_; }
  void ProcessMessages() override {}
  bool MessageBox(std::u16string_view) override { return false; }

 private:
  ui::SystemClock clock_;
};

// Processor time of this process so far, user and system.
inline double Cpu() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  auto s = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return s(uso.ru_utime) + s(uso.ru_stime);
}

// The first column of the first row of a query, -1 when there is none.
inline long long Count(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  long long n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    n = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return n;
}

// A whole file as text (the demo's schema scripts).
inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs SQL on a raw SQLite handle; throws with SQLite's message.
inline void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A fleet file with the one clock kRelogio of `registros` records, no delays.
inline void WriteFleet(const std::filesystem::path& file, int registros) {
  std::ofstream(file) << R"({"relogios": [{"endereco": "192.168.0.101", "porta": 3000,
    "numeroSerie": "00014003750012345", "versaoFirmware": "5.02",
    "funcionarios": [{"nome": "ANA SOUZA", "chave": "12345678909"}],
    "registros": {"quantidade": )"
                      << registros << R"(, "inicio": "2020-01-01T07:00"}}]})";
}

// SISTEMA.INI of a workspace in `dir` with the simulator on `frota` and the
// given connection.
inline void WriteSettings(const std::filesystem::path& dir, const std::string& protocol,
                          const std::string& database, const std::filesystem::path& frota) {
  std::ofstream(dir / "SISTEMA.INI")
      << "[config]\r\nProtocol=" << protocol << "\r\nDatabase=" << database
      << "\r\ndatabaseAFD=halvoret_afd\r\ndebug=0\r\nsdk=simulador"
      << "\r\nfrota=" << frota.string() << "\r\n";
}

}  // namespace quelvar::bench
