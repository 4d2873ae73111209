#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "collect/PassHost.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/RepSdk.h"
#include "host/LogRetention.h"
#include "host/ProfileFile.h"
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
};

// The main window: owns the connection, the activity log (Memo1 and the
// daily file), the status line (Panel1) and the timer that starts the passes
// over all clocks. One thread runs it; clock windows report to it.
class TfmMain : public ui::Window, public collect::PassHost {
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
  // Called with every clock window the system creates, before its first
  // operation; a front end with real windows attaches its rendering here.
  std::function<void(clock::TfQuelVar&)> AoCriarJanelaRelogio;
  // The clock list, and the statements without result of the window.
  db::Query qyRelogios{conexao_};
  db::Query qyExecSQL{conexao_};

  // Start-up: clears the view and the status line, seeds the tick counter
  // with `temposinc` and reads the operator CPF.
  void FormCreate();
  // One timer tick: counts, and runs a pass once `temposinc` ticks are done.
  void Timer1Timer(ui::Timer& sender);
  // A pass as the timer runs it (timer off, pass, failures logged, timer on
  // and counter reset), for the tick and for a one-off run.
  void ExecutaPassagem();
  ResultadoPassagem UltimaPassagem() const { return ultima_passagem_; }
  // The run's first log line (see LinhaInicio), once the front end knows when
  // the first pass comes. It reaches the daily file when `debug` is on now,
  // although the other lines wait for the first pass to apply `debug`.
  void RegistraInicio(std::u16string_view versao,
                      std::chrono::system_clock::time_point primeira_passagem);

  const std::filesystem::path& PastaAplicacao() const { return pasta_aplicacao_; }
  bool ModoDebug() const { return modo_debug_; }

  // clock::ClockHost
  void Gravalog(std::u16string_view Entrada) override;
  void AtualizaStatus(std::u16string_view Status) override;
  bool ImportaAfd(std::u16string_view Linha) override;
  void MostraStatus(std::u16string_view texto) override;

  // collect::PassHost
  db::Connection& ConexaoBD() override { return conexao_; }
  const std::u16string& BancoAFD() const override { return banco_afd_; }
  const std::u16string& vlCPF() const override { return vl_cpf_; }
  collect::ClockTurn& Turno() override { return turno_; }
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio() override;
  const ui::Window& JanelaPrincipal() const override { return *this; }
  ui::Application& App() override { return app_; }

 private:
  void ConfiguraConexao();
  void SincronizaRelogios();
  // The clock list query's text, fixed line by line.
  void PreparaListaRelogios();
  static collect::ClockRow LeRelogio(const db::Query& lista);
  void EscreveArquivoLog(std::u16string_view Entrada) noexcept;
  void SelecionaSdk();

  ui::Application& app_;
  std::filesystem::path pasta_aplicacao_;
  // Kept for the run; every read goes to the file again.
  ProfileFile ArquivoIni;
  bool modo_debug_ = false;
  std::u16string banco_afd_;
  std::u16string vl_cpf_;
  collect::ClockTurn turno_;
  LogRetention retencao_log_{pasta_aplicacao_};
  ResultadoPassagem ultima_passagem_ = ResultadoPassagem::kNenhuma;

  // Created at the first pass from the settings and kept for the run, so the
  // simulated clocks keep their state from pass to pass.
  std::unique_ptr<sdk::RepSdkFactory> sdk_factory_;
};

}  // namespace quelvar::host
