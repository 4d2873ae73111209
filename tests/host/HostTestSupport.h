#pragma once

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/TfmMain.h"
#include "support/FakeApplication.h"
#include "support/LocalMoment.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace quelvar::testing {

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
