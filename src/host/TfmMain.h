#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "collect/JanelasRelogio.h"
#include "collect/ResultadoTurno.h"
#include "collect/TurnoRelogio.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/RepSdk.h"
#include "health/AlertRunner.h"
#include "health/HealthStore.h"
#include "health/StatusBoard.h"
#include "host/LogRetention.h"
#include "host/ProfileFile.h"
#include "host/RelatorioPassagem.h"
#include "ui/Application.h"
#include "ui/TextList.h"
#include "ui/Timer.h"
#include "ui/Window.h"

namespace quelvar::host {

// How the last pass ended.
enum class ResultadoPassagem {
  kNenhuma,       // no pass has run yet
  kSincronizado,  // reached "Tudo sincronizado"
  kFalhaConexao,  // the connection could not be opened
  kExcecao,       // an exception escaped the pass
  kInterrompida,  // a stop request ended it before every clock was served
};

// The main window: owns the settings, the activity log (Memo1 and the daily
// file), the status line (Panel1), the timer that starts the passes and the
// pool that serves the clocks of a pass. Belongs to the main thread: the
// workers of a pass never call it, except NovaJanelaRelogio (see there).
class TfmMain : public ui::Window, public collect::JanelasRelogio, private collect::TurnoAoVivo {
  // First, so that the queries below are built on it.
  db::Connection conexao_;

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
  // Called with every clock window made on the main thread, before its first
  // operation; a front end with real windows attaches its rendering here.
  // Windows of clocks served by workers are not shown.
  std::function<void(clock::TfQuelVar&)> AoCriarJanelaRelogio;
  // The clock list of the pass.
  db::Query qyRelogios{conexao_};

  // Start-up: clears the view and the status line, seeds the tick counter
  // with `temposinc` and reads the operator CPF.
  void FormCreate();
  // One timer tick: counts, and runs a pass once `temposinc` ticks are done.
  void Timer1Timer(ui::Timer& sender);
  // A pass as the timer runs it (timer off, pass, failures logged, timer on
  // and counter reset), for the tick and for a one-off run.
  void ExecutaPassagem();
  ResultadoPassagem UltimaPassagem() const { return ultima_passagem_; }
  // When the timer will start the next pass, if the settings stay as they
  // are; none while the timer is off (a pass is running).
  std::optional<std::chrono::system_clock::time_point> ProximaPassagem() const;
  // The outcome of every clock's turn in the last pass, in the order the
  // turns ended.
  const std::vector<collect::ResultadoTurno>& ResultadosUltimaPassagem() const {
    return resultados_;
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
  bool AlgumRelogioFalhou() const;

  // Where the passes report beyond the log: the status page's board and the
  // alert command; either may be null. Both outlive the window.
  void UsaSituacao(health::StatusBoard* board, health::AlertRunner* alertas);
  // Logs what the alert commands came to since the last call, each line with
  // the moment its command ended. Not while a turn served on this thread is
  // logging live: its lines stay together, and its end calls this again.
  void GravaAlertas();

  const std::filesystem::path& PastaAplicacao() const { return pasta_aplicacao_; }
  bool ModoDebug() const { return modo_debug_; }

  // Adds one activity-log line; never throws. The log (Memo1 and the daily
  // file) belongs to the main thread: workers hand their lines over in their
  // turn's block (see collect::TurnoRelogio), the alert runner keeps its
  // outcomes until GravaAlertas takes them.
  void Gravalog(std::u16string_view Entrada);

  // collect::JanelasRelogio. Safe from any thread: only windows made on the
  // main thread go to AoCriarJanelaRelogio.
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio(clock::ClockHost& turno,
                                                      ui::Application& app) override;

 private:
  void ConfiguraConexao();
  // Returns the failure of a pass that could not run (no connection), empty
  // otherwise; an exception that ends it leaves.
  std::u16string SincronizaRelogios();
  // One alert when passes stop running (`falha` not empty), none while they
  // keep failing, and again after one has run.
  void AlertaPassagem(const std::u16string& falha);
  // The clock list query's text, fixed line by line.
  void PreparaListaRelogios();
  // One after another on the main thread, each line logged as it comes.
  void AtendeEmSequencia(const std::vector<collect::ClockRow>& relogios,
                         const collect::ContextoPassagem& contexto);
  // Several at once on workers, each turn's lines logged as one block.
  void AtendeEmParalelo(const std::vector<collect::ClockRow>& relogios,
                        const collect::ContextoPassagem& contexto, size_t simultaneos);
  void EncerraTurno(const collect::TurnoRelogio& turno);
  // Shows ProximaPassagem on the status page's board, when there is one.
  void AnunciaProximaPassagem();
  // Every turn of both paths ends here, on the main thread, once its lines
  // are logged: its outcome kept, its health recorded, its alerts decided.
  void RegistraTurno(const collect::ResultadoTurno& resultado);
  void IniciaRelatorio(const std::vector<collect::ClockRow>& relogios);
  void IniciaTurnoNoRelatorio(const std::u16string& idrep);
  // Ends the pass's report; returns its summary line (empty without one).
  std::u16string EncerraRelatorio(bool interrompida);
  void GravaLinha(std::chrono::system_clock::time_point quando, std::u16string_view Entrada);
  // A line of the run's start or end: reaches the daily file by the `debug`
  // setting of this moment.
  void GravaLinhaDaExecucao(const std::u16string& linha);
  void SelecionaSdk();

  // collect::TurnoAoVivo, for the turn served on the main thread.
  void Linha(const collect::LinhaTurno& linha) override;
  void Status(std::u16string_view texto) override;

  ui::Application& app_;
  std::filesystem::path pasta_aplicacao_;
  // Kept for the run; every read goes to the file again.
  ProfileFile ArquivoIni;
  bool modo_debug_ = false;
  std::u16string banco_afd_;
  std::u16string vl_cpf_;
  LogRetention retencao_log_{pasta_aplicacao_};
  ResultadoPassagem ultima_passagem_ = ResultadoPassagem::kNenhuma;
  std::vector<collect::ResultadoTurno> resultados_;
  health::StatusBoard* board_ = nullptr;
  health::AlertRunner* alertas_ = nullptr;
  // Alive for one pass only; the store is absent when the AFD database's name
  // is unfit for a statement (the turns fail on it anyway).
  std::optional<RelatorioPassagem> relatorio_;
  std::optional<health::HealthStore> saude_;
  // Kept from pass to pass: health the table could not take.
  SaudeNaoGravada saude_nao_gravada_;
  // A pass that could not run has been alerted; no other until one runs.
  bool alerta_passagem_enviado_ = false;
  // A turn served on this thread is writing its lines as they come.
  bool turno_ao_vivo_ = false;
  std::chrono::system_clock::time_point inicio_execucao_;
  const std::thread::id thread_principal_ = std::this_thread::get_id();

  // Created at the first pass from the settings and kept for the run, so the
  // simulated clocks keep their state from pass to pass. Create is called
  // from the workers; the factory is made for that.
  std::unique_ptr<sdk::RepSdkFactory> sdk_factory_;
};

}  // namespace quelvar::host
