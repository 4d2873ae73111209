#include "host/TfmMain.h"

#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "host/LogLine.h"
#include "host/Settings.h"

namespace quelvar::host {

TfmMain::TfmMain(ui::Application& app, std::filesystem::path pasta_aplicacao)
    : ui::Window(u"Comunicação Quelvar", 330, 300),
      Timer1(app.Time(), std::chrono::milliseconds(5000), true),
      TimerAlertas(app.Time(), std::chrono::milliseconds(500), true),
      app_(app),
      pasta_aplicacao_(std::move(pasta_aplicacao)),
      ArquivoIni(SettingsFile(pasta_aplicacao_)) {
  MoveTo(1254, 211);
  Timer1.OnTimer = [this](ui::Timer& sender) { Timer1Timer(sender); };
  TimerAlertas.OnTimer = [this](ui::Timer&) { GravaAlertas(); };
  inicio_execucao_ = app_.Time().Now();
}

TfmMain::~TfmMain() = default;

void TfmMain::FormCreate() {
  Memo1.Clear();
  Panel1.Set(u"");
  Timer1.Tag = ReadTempoSinc(ArquivoIni);
  vl_cpf_ = ReadCpfPadrao(ArquivoIni);
}

void TfmMain::ConfiguraConexao() {
  const ConnectionConfig config = ReadConnectionConfig(ArquivoIni);
  modo_debug_ = config.ModoDebug;
  conexao_.Settings = config.conexao;
  banco_afd_ = config.BancoAFD;
  if (!sdk_factory_) SelecionaSdk();
}

void TfmMain::SelecionaSdk() {
  sdk::SdkSelection selecao = SelectSdkFromSettings(pasta_aplicacao_);
  sdk_factory_ = std::move(selecao.factory);
  if (!sdk_factory_) {
    sdk_factory_ = std::make_unique<sdk::UnavailableSdkFactory>(selecao.problem);
  }
  if (!selecao.problem.empty()) Gravalog(Utf8ToUtf16(selecao.problem));
}

void TfmMain::Gravalog(std::u16string_view Entrada) {
  GravaLinha(app_.Time().Now(), Entrada);
}

void TfmMain::GravaLinha(std::chrono::system_clock::time_point quando,
                         std::u16string_view Entrada) {
  // Never fails: the view always gets the line, the file only when it can.
  try {
    Memo1.Add(FormatLogLine(quando, Entrada));
  } catch (...) {
    // A front end that cannot render must not stop the pass.
  }
  if (modo_debug_) AppendToLogFile(pasta_aplicacao_, quando, Entrada);
}

void TfmMain::Linha(const collect::LinhaTurno& linha) {
  GravaLinha(linha.quando, linha.texto);
}

void TfmMain::Status(std::u16string_view texto) {
  Panel1.Set(std::u16string(texto));
}

std::unique_ptr<clock::TfQuelVar> TfmMain::NovaJanelaRelogio(clock::ClockHost& turno,
                                                             ui::Application& app) {
  auto janela = std::make_unique<clock::TfQuelVar>(turno, *sdk_factory_, app);
  // A front end's windows belong to the main thread.
  if (AoCriarJanelaRelogio && std::this_thread::get_id() == thread_principal_) {
    AoCriarJanelaRelogio(*janela);
  }
  return janela;
}

}  // namespace quelvar::host
