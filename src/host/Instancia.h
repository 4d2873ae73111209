#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "health/AlertRunner.h"
#include "health/AlertSink.h"
#include "health/SystemEventLog.h"
#include "host/PaginaSituacao.h"
#include "host/TfmMain.h"
#include "ui/Application.h"
#include "ui/EventLoop.h"

namespace quelvar::host {

// One running program, put together the same way whatever shows it (the
// console, the window, the service): the main window with its settings, log
// and timer; the status page; the alert command; and, on Windows, the
// Application event log (its start, its stop and the alerts). A feature that
// cannot start is said once in the log at start-up.
//
// Belongs to the main thread. The front end attaches its rendering to
// Main()'s log and status line before Inicia, so that it shows the first line.
class Instancia {
 public:
  struct Opcoes {
    std::filesystem::path pasta;  // SISTEMA.INI and the log files
    std::u16string versao;
    // The first pass runs at once (a one-off run), not after the start-up
    // interval.
    bool passagem_imediata = false;
  };

  // REQUIRES: app outlives the instance.
  Instancia(ui::Application& app, Opcoes opcoes);
  ~Instancia();
  Instancia(const Instancia&) = delete;
  Instancia& operator=(const Instancia&) = delete;

  TfmMain& Main() { return *main_; }

  // The window's start-up, the run's first line, then the status page and
  // the alert command as SISTEMA.INI asks for them (read once: a change
  // takes effect at the next start), before the first pass so the page is
  // there while it runs.
  void Inicia();
  // The timers that start the passes and log the alerts' outcomes.
  void Agenda(ui::EventLoop& loop);
  // One pass at once; the alerts it raised are run and their outcomes logged
  // before it returns (each command within its own limit).
  ResultadoPassagem ExecutaUmaPassagem();
  // The run's last line: why it ends and after how long.
  void Encerra(std::u16string_view motivo);

 private:
  // The Windows Application log; none on other platforms.
  static std::unique_ptr<health::SystemEventLog> AbreLogDeEventos();

  ui::Application& app_;
  Opcoes opcoes_;
  // Before the window, which keeps pointers to them: destroyed after it.
  PaginaSituacao pagina_;
  std::unique_ptr<health::AlertRunner> alertas_;
  // The system's event log where the platform has one; null elsewhere.
  std::unique_ptr<health::SystemEventLog> eventos_;
  std::unique_ptr<TfmMain> main_;
};

}  // namespace quelvar::host
