#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/ResultadoTurno.h"
#include "collect/TurnoRelogio.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "health/AlertFanOut.h"
#include "health/AlertRunner.h"
#include "health/HealthStore.h"
#include "health/StatusBoard.h"
#include "host/pass/FabricaTurnos.h"
#include "host/pass/RelatorioPassagem.h"
#include "host/settings/ProfileFile.h"
#include "ui/Application.h"
#include "ui/TextList.h"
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

// One pass over the active clocks: reads the clock list, serves each clock's
// turn on a bounded pool of workers (`relogiossimultaneos`; with one, the
// turn runs on the calling thread and its lines reach the log as they come,
// in the original order), logs each turn's block whole as it ends, and
// records each outcome: the clock's health, the status page's board, the
// alerts. Kept from pass to pass for the SDK's state and the health the
// table could not take.
//
// Belongs to the main window's thread; the workers reach only the turn
// factory (see FabricaTurnos) and their own turn.
class Passagem : private collect::TurnoAoVivo {
  // First, so that the clock list is built on it.
  db::Connection conexao_;

 public:
  // The main window's parts the pass writes to; all outlive the pass.
  struct Vista {
    ui::TextList& memo;        // the log view, cleared when a pass connects
    ui::Caption& status;       // the status line
    const ui::Window* janela;  // clock windows are centred over it
    // One activity-log line with its moment (view and daily file).
    std::function<void(std::chrono::system_clock::time_point, std::u16string_view)> grava;
    // `debug` as the pass read it from the settings: whether lines reach the
    // daily file.
    std::function<void(bool)> modo_debug;
  };

  // REQUIRES: app outlives the pass. `pasta` holds SISTEMA.INI.
  Passagem(ui::Application& app, std::filesystem::path pasta, Vista vista);
  ~Passagem() override;

  // The operator CPF every clock operation sends; read at start-up.
  void UsaCpf(std::u16string cpf) { vl_cpf_ = std::move(cpf); }

  // One pass; exceptions that end it are logged. Returns the failure of a
  // pass that could not run (its log line), empty otherwise.
  std::u16string Executa();

  ResultadoPassagem Ultima() const { return ultima_; }
  // The outcome of every clock's turn in the last pass, in the order the
  // turns ended.
  const std::vector<collect::ResultadoTurno>& Resultados() const { return resultados_; }
  // Whether a clock's turn in the last pass failed; a clock left to another
  // instance that held it is not a failure, nor is one a stop cut short.
  bool AlgumRelogioFalhou() const;

  // See TfmMain::UsaSituacao.
  void UsaSituacao(health::StatusBoard* board, health::AlertRunner* alertas,
                   health::AlertSink* outros_avisos);
  health::StatusBoard* Board() const { return board_; }
  // Logs what the alert commands came to since the last call, each line with
  // the moment its command ended. Not while a turn served on this thread is
  // logging live: its lines stay together, and its end calls this again.
  void GravaAlertas();
  // See FabricaTurnos::AoCriarJanela; set before the first pass.
  std::function<void(clock::TfQuelVar&)> AoCriarJanelaRelogio;
  // The clock windows of this pass's turns; made at the first pass.
  FabricaTurnos& Fabrica();
  // The clock list, read whole before the first turn.
  db::Query qyRelogios{conexao_};

 private:
  std::u16string Sincroniza();
  void Configura();
  void Gravalog(std::u16string_view texto);
  void AlertaPassagem(const std::u16string& falha);
  // Serves the clocks on the pool; one worker is the calling thread.
  void Atende(const std::vector<collect::ClockRow>& relogios,
              const collect::ContextoPassagem& contexto, size_t simultaneos);
  // Every turn ends here, on the main thread: its block logged (unless it
  // was logged live), its outcome kept, its health recorded, its alerts
  // decided.
  void EncerraTurno(const collect::TurnoRelogio& turno, bool ao_vivo);
  void RegistraTurno(const collect::ResultadoTurno& resultado);
  void IniciaRelatorio(const std::vector<collect::ClockRow>& relogios);
  void IniciaTurnoNoRelatorio(const std::u16string& idrep);
  // Ends the pass's report; returns its summary line (empty without one).
  std::u16string EncerraRelatorio(bool interrompida);

  // collect::TurnoAoVivo, for the turn served on the calling thread.
  void Linha(const collect::LinhaTurno& linha) override;
  void Status(std::u16string_view texto) override;

  ui::Application& app_;
  std::filesystem::path pasta_;
  Vista vista_;
  ProfileFile ini_;
  std::u16string banco_afd_;
  std::u16string vl_cpf_;
  ResultadoPassagem ultima_ = ResultadoPassagem::kNenhuma;
  std::vector<collect::ResultadoTurno> resultados_;
  health::StatusBoard* board_ = nullptr;
  health::AlertRunner* alertas_ = nullptr;
  // Every alert destination, the command among them.
  health::AlertFanOut avisos_;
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
  // Made at the first pass from the settings and kept for the run, so the
  // simulated clocks keep their state from pass to pass.
  std::unique_ptr<FabricaTurnos> fabrica_;
};

}  // namespace quelvar::host
