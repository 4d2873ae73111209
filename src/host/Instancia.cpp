#include "host/Instancia.h"

#include <chrono>

#include "common/Utf.h"
#include "host/LinhaInicio.h"
#include "host/settings/Settings.h"
#ifdef _WIN32
#include "health/windows/EventLogSink.h"
#endif

namespace quelvar::host {
namespace {

// Longer than an alert command's own limit, so that a pass's last alert is
// logged with what it came to.
constexpr std::chrono::seconds kEsperaAlertas(35);

}  // namespace

Instancia::Instancia(ui::Application& app, Opcoes opcoes)
    : app_(app),
      opcoes_(std::move(opcoes)),
      pagina_(opcoes_.pasta),
      main_(std::make_unique<TfmMain>(app, opcoes_.pasta)) {}

Instancia::~Instancia() {
  // The window goes first; it must not reach the page or the alerts after.
  main_->UsaSituacao(nullptr, nullptr);
  main_.reset();
}

void Instancia::Inicia() {
  TfmMain& fm = *main_;
  fm.FormCreate();
  const auto agora = app_.Time().Now();
  fm.RegistraInicio(opcoes_.versao,
                    opcoes_.passagem_imediata ? agora : agora + fm.Timer1.Interval());
  for (const auto& linha : pagina_.Inicia()) fm.Gravalog(linha);
  const ProfileFile ini = SettingsFile(opcoes_.pasta);
  const std::u16string comando = ReadComandoAlerta(ini);
  if (!comando.empty()) alertas_ = std::make_unique<health::AlertRunner>(Utf16ToUtf8(comando));
  eventos_ = AbreLogDeEventos();
  if (eventos_ && !eventos_->Opened()) {
    fm.Gravalog(u"Log de eventos do Windows não aberto: os eventos ficam só neste log");
    eventos_.reset();
  }
  if (eventos_) {
    eventos_->Started(
        {opcoes_.versao, ini.Path(), DescricaoBanco(opcoes_.pasta), ReadRelogiosSimultaneos(ini)});
  }
  fm.UsaSituacao(pagina_.Ativa() ? &pagina_.Board() : nullptr, alertas_.get(), eventos_.get());
}

std::unique_ptr<health::SystemEventLog> Instancia::AbreLogDeEventos() {
#ifdef _WIN32
  return std::make_unique<health::EventLogSink>();
#else
  // The console's and the journal's output is the log here.
  return nullptr;
#endif
}

void Instancia::Agenda(ui::EventLoop& loop) {
  loop.Add(main_->Timer1);
  loop.Add(main_->TimerAlertas);
}

ResultadoPassagem Instancia::ExecutaUmaPassagem() {
  main_->ExecutaPassagem();
  if (alertas_) {
    alertas_->WaitIdle(kEsperaAlertas);
    main_->GravaAlertas();
  }
  return main_->UltimaPassagem();
}

void Instancia::Encerra(std::u16string_view motivo) {
  main_->RegistraParada(motivo);
  if (eventos_) eventos_->Stopped(motivo);
}

}  // namespace quelvar::host
