#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collect/ResultadoTurno.h"
#include "health/AlertRunner.h"
#include "health/AlertSink.h"
#include "health/StatusBoard.h"
#include "host/log/LogRetention.h"
#include "host/pass/Passagem.h"
#include "host/settings/ProfileFile.h"
#include "ui/Application.h"
#include "ui/TextList.h"
#include "ui/Timer.h"
#include "ui/Window.h"

namespace quelvar::host {

// The main window: owns the settings, the activity log (Memo1 and the daily
// file), the status line (Panel1) and the timer that starts the passes; the
// pass itself is an object of its own (Passagem) that writes to them.
// Belongs to the main thread.
class TfmMain : public ui::Window {
 public:
  // REQUIRES: app outlives the window. `pasta_aplicacao` holds SISTEMA.INI and
  // the log files.
  TfmMain(ui::Application& app, std::filesystem::path pasta_aplicacao);
  ~TfmMain() override;

  ui::TextList Memo1;
  ui::Caption Panel1;
  ui::Timer Timer1;
  // Logs the alert commands' outcomes soon after each ends (see
  // GravaAlertas); the front end adds it to its event loop beside Timer1.
  ui::Timer TimerAlertas;

  // Start-up: clears the view and the status line, seeds the tick counter
  // with `temposinc`.
  void FormCreate();
  // One timer tick: counts, and runs a pass once `temposinc` ticks are done.
  void Timer1Timer(ui::Timer& sender);
  // A pass as the timer runs it (timer off, old log files removed, pass,
  // timer on and counter reset), for the tick and for a one-off run.
  void ExecutaPassagem();
  ResultadoPassagem UltimaPassagem() const { return passagem_.Ultima(); }
  // When the timer will start the next pass, if the settings stay as they
  // are; none while the timer is off (a pass is running).
  std::optional<std::chrono::system_clock::time_point> ProximaPassagem() const;
  // The outcome of every clock's turn in the last pass, in the order the
  // turns ended.
  const std::vector<collect::ResultadoTurno>& ResultadosUltimaPassagem() const {
    return passagem_.Resultados();
  }
  // The run's first log line (see LinhaInicio), once the front end knows when
  // the first pass comes. It reaches the daily file when `debug` is on now,
  // although the other lines wait for the first pass to apply `debug`.
  void RegistraInicio(std::u16string_view versao,
                      std::chrono::system_clock::time_point primeira_passagem);
  // The run's last log line, when a stop request ends it: why (`motivo`, for
  // example "parada solicitada (SIGTERM)") and how long the run lasted.
  void RegistraParada(std::u16string_view motivo);

  // Whether a clock's turn in the last pass failed; a clock left to another
  // instance that held it is not a failure.
  bool AlgumRelogioFalhou() const { return passagem_.AlgumRelogioFalhou(); }

  // Where the passes report beyond the log: the status page's board, the
  // alert command and another alert destination (the system's event log);
  // any may be null. All outlive the window.
  void UsaSituacao(health::StatusBoard* board, health::AlertRunner* alertas,
                   health::AlertSink* outros_avisos = nullptr);
  // Logs what the alert commands came to since the last call, each line with
  // the moment its command ended.
  void GravaAlertas() { passagem_.GravaAlertas(); }

  // The pass the timer runs (its clock windows, its outcome).
  host::Passagem& Pass() { return passagem_; }

  const std::filesystem::path& PastaAplicacao() const { return pasta_aplicacao_; }
  bool ModoDebug() const { return modo_debug_; }

  // Adds one activity-log line; never throws. The log (Memo1 and the daily
  // file) belongs to the main thread: workers hand their lines over in their
  // turn's block (see collect::TurnoRelogio), the alert runner keeps its
  // outcomes until GravaAlertas takes them.
  void Gravalog(std::u16string_view Entrada);

 private:
  // Shows ProximaPassagem on the status page's board, when there is one.
  void AnunciaProximaPassagem();
  void GravaLinha(std::chrono::system_clock::time_point quando, std::u16string_view Entrada);
  // A line of the run's start or end: reaches the daily file by the `debug`
  // setting of this moment.
  void GravaLinhaDaExecucao(const std::u16string& linha);

  ui::Application& app_;
  std::filesystem::path pasta_aplicacao_;
  // Kept for the run; every read goes to the file again.
  ProfileFile ArquivoIni;
  bool modo_debug_ = false;
  LogRetention retencao_log_{pasta_aplicacao_};
  std::chrono::system_clock::time_point inicio_execucao_;
  // Last: it writes to the members above.
  host::Passagem passagem_;
};

}  // namespace quelvar::host
