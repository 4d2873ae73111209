#pragma once

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/TfmMain.h"
#include "support/FakeApplication.h"
#include "support/TempDir.h"

namespace quelvar::testing {

inline void WriteText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A moment given in local time, whatever the time zone of the test machine.
inline std::chrono::system_clock::time_point LocalMoment(int year, int month, int day, int hour,
                                                         int minute, int second, int millis = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&fields)) +
         std::chrono::milliseconds(millis);
}

// A main window on virtual time over a folder of its own.
struct MainWindowFixture {
  explicit MainWindowFixture(const std::string& ini) {
    if (!ini.empty()) WriteText(dir.Path() / "SISTEMA.INI", ini);
    fmMain = std::make_unique<host::TfmMain>(app, dir.Path());
  }

  void SetTime(std::chrono::system_clock::time_point moment) {
    app.clock.Advance(
        std::chrono::duration_cast<std::chrono::milliseconds>(moment - app.clock.Now()));
  }

  TempDir dir;
  FakeApplication app;
  std::unique_ptr<host::TfmMain> fmMain;
};

// Settings whose connection fails at once, without a database or network.
inline constexpr const char* kConexaoImpossivel = "Protocol=nenhum\r\n";

}  // namespace quelvar::testing
