#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "clock/ClockHost.h"
#include "clock/TfQuelVar.h"
#include "external/sdk/SdkSelection.h"
#include "ui/ConsoleApplication.h"
#include "ui/EventLoop.h"
#include "ui/SystemClock.h"

namespace quelvar::app {

// Where a clock command goes: the clock's network address and port, or the
// clock registered as `idrep` in the clock list (tbrep), whose address and
// port the session reads from the database.
struct ClockAddress {
  std::string ip;
  std::int32_t port = 0;
  std::string idrep;
};

// What the clock window reports to when no main window runs: log lines go to
// stderr; there is no clock row to write a status to and no AFD store, so a
// record line is never reported as stored (these commands collect nothing).
class StderrClockHost : public clock::ClockHost {
 public:
  void Gravalog(std::u16string_view Entrada) override;
  void AtualizaStatus(std::u16string_view) override {}
  bool GravaRegistro(std::u16string_view) override { return false; }
  void MostraStatus(std::u16string_view) override {}
};

// A clock window for one command, set up as the main window sets one up: the
// SDK and the operator CPF of SISTEMA.INI in the settings folder, real time;
// the key sent is the one the pass sends.
class ClockSession {
 public:
  using Operacao = bool (clock::TfQuelVar::*)(std::u16string, std::int32_t, std::u16string,
                                              std::u16string, std::int32_t);

  // Throws std::runtime_error naming the problem (in Portuguese, as the log)
  // when the settings' SDK cannot be used, or the clock named by idrep cannot
  // be found, so the command stops before any clock operation.
  ClockSession(const std::filesystem::path& settings_folder, ClockAddress address);

  clock::TfQuelVar& Janela() { return janela_; }
  // Runs one of the window's operations on the session's clock.
  bool Executa(Operacao operacao);
  bool EnviaEmpresa(std::u16string nome, std::u16string local, std::u16string tipo,
                    std::u16string documento, std::u16string cei);
  // "address:port", for messages.
  std::string Where() const;
  // Writes "quelvar: <what> falhou em address:port: <Resultado>" to stderr
  // and returns the exit status of a failed clock operation.
  int Failed(const std::string& what) const;

 private:
  ClockAddress address_;
  std::u16string cpf_;
  sdk::SdkSelection sdk_;
  ui::SystemClock clock_;
  ui::EventLoop loop_{clock_};
  ui::ConsoleApplication application_{clock_, loop_};
  StderrClockHost host_;
  clock::TfQuelVar janela_;
};

// Exit statuses of the clock commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitClockFailed = 1;  // the operation's outcome was false
inline constexpr int kExitCannotRun = 2;    // SDK unusable, bad file, output not written
inline constexpr int kExitCheckFailed = 3;  // the clock took it, but its list disagrees

}  // namespace quelvar::app
