#pragma once

#include <string>
#include <vector>

#include "clock/ClockHost.h"
#include "ui/Application.h"
#include "ui/VirtualClock.h"

namespace quelvar::testing {

// The window layer's application on virtual time, counting message steps and
// keeping the boxes it was asked to show.
class FakeApplication : public ui::Application {
 public:
  ui::Clock& Time() override { return clock; }
  void ProcessMessages() override { ++message_steps; }
  bool MessageBox(std::u16string_view text) override {
    boxes.emplace_back(text);
    return has_operator;
  }

  ui::VirtualClock clock;
  int message_steps = 0;
  bool has_operator = true;
  std::vector<std::u16string> boxes;
};

// A clock host that records what a clock window reports to it.
class RecordingClockHost : public clock::ClockHost {
 public:
  void Gravalog(std::u16string_view entrada) override { log.emplace_back(entrada); }
  void AtualizaStatus(std::u16string_view status) override { statuses.emplace_back(status); }
  bool GravaRegistro(std::u16string_view linha) override {
    lines.emplace_back(linha);
    return true;
  }
  void MostraStatus(std::u16string_view texto) override { status_line.emplace_back(texto); }

  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> lines;
  std::vector<std::u16string> status_line;
};

}  // namespace quelvar::testing
