// The timer schedule and the pass over all clocks.
#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include "collect/TabelasDaPassagem.h"
#include "collect/TurnoRelogio.h"
#include "common/Utf.h"
#include "host/AplicacaoTrabalhador.h"
#include "host/AtendimentoRelogio.h"
#include "host/ListaRelogios.h"
#include "host/PoolRelogios.h"
#include "host/Settings.h"
#include "host/TabelasProprias.h"
#include "host/TfmMain.h"
#include "ui/StopRequest.h"

namespace quelvar::host {

namespace {
// The counter's tick, after the first one (which comes at start-up's interval).
constexpr std::chrono::milliseconds kMinuto(60000);
}  // namespace

void TfmMain::Timer1Timer(ui::Timer& sender) {
  // Only the first tick finds the start-up interval.
  if (sender.Interval() != kMinuto) sender.SetInterval(kMinuto);
  sender.Tag = sender.Tag + 1;
  if (sender.Tag < ReadTempoSinc(ArquivoIni)) return;
  ExecutaPassagem();
}

void TfmMain::ExecutaPassagem() {
  // The timer stays off for the whole pass, so passes never overlap and the
  // next one counts from the end of this one.
  Timer1.SetEnabled(false);
  for (const auto& linha : retencao_log_.Run(app_.Time().Now(), ReadDiasLog(ArquivoIni))) {
    Gravalog(linha);
  }
  std::u16string falha;
  try {
    falha = SincronizaRelogios();
  } catch (const std::exception& e) {
    ultima_passagem_ = ResultadoPassagem::kExcecao;
    falha = u"EXCEÇÃO: " + MessageOf(e);
    Gravalog(falha);
  } catch (...) {
    ultima_passagem_ = ResultadoPassagem::kExcecao;
    falha = u"EXCEÇÃO: erro desconhecido";
    Gravalog(falha);
  }
  // A pass an exception ended still leaves the page's "in progress"; its
  // summary would count only part of the clocks, so it is not logged.
  EncerraRelatorio(false);
  AlertaPassagem(falha);
  Timer1.SetEnabled(true);
  Timer1.Tag = 0;
  AnunciaProximaPassagem();
}

std::optional<std::chrono::system_clock::time_point> TfmMain::ProximaPassagem() const {
  if (!Timer1.Enabled()) return std::nullopt;
  // The ticks still to count after the next one, a minute apart.
  const int faltam = std::max(0, ReadTempoSinc(ArquivoIni) - Timer1.Tag - 1);
  return Timer1.Due() + kMinuto * faltam;
}

void TfmMain::AnunciaProximaPassagem() {
  if (!board_) return;
  health::StatusSnapshot snapshot = *board_->Current();
  snapshot.proxima_passagem.clear();
  if (const auto quando = ProximaPassagem()) {
    snapshot.proxima_passagem = health::HoraIso(*quando);
    snapshot.proxima_passagem[10] = u' ';
  }
  board_->Publish(std::move(snapshot));
}

std::u16string TfmMain::SincronizaRelogios() {
  resultados_.clear();
  conexao_.Disconnect();
  ConfiguraConexao();
  try {
    conexao_.Connect();
  } catch (const std::exception& e) {
    ultima_passagem_ = ResultadoPassagem::kFalhaConexao;
    const std::u16string falha = u"Falha ao conectar no banco de dados. Mensagem: " + MessageOf(e);
    Gravalog(falha);
    return falha;
  }
  Memo1.Clear();

  // The list is read whole before the first turn: turns run on other
  // connections, and nothing in a turn moves it.
  std::vector<collect::ClockRow> relogios;
  PreparaListaRelogios();
  qyRelogios.Open();
  for (; !qyRelogios.Eof(); qyRelogios.Next()) relogios.push_back(LeRelogio(qyRelogios));
  qyRelogios.Close();

  IniciaRelatorio(relogios);
  const collect::ContextoPassagem contexto{banco_afd_, vl_cpf_, this, board_};
  const std::int32_t simultaneos = ReadRelogiosSimultaneos(ArquivoIni);
  if (simultaneos <= 1) {
    AtendeEmSequencia(relogios, contexto);
  } else {
    AtendeEmParalelo(relogios, contexto, static_cast<size_t>(simultaneos));
  }
  conexao_.Disconnect();

  const bool interrompida = ui::StopRequested();
  const std::u16string resumo = EncerraRelatorio(interrompida);
  // A pass with no active clock has nothing to sum up.
  if (!relogios.empty()) Gravalog(resumo);
  if (interrompida) {
    ultima_passagem_ = ResultadoPassagem::kInterrompida;
    Gravalog(u"Passagem interrompida: parada solicitada");
    Panel1.Set(u"");
    return {};
  }
  Gravalog(u"Tudo sincronizado");
  Panel1.Set(u"");
  ultima_passagem_ = ResultadoPassagem::kSincronizado;
  return {};
}

void TfmMain::AtendeEmSequencia(const std::vector<collect::ClockRow>& relogios,
                                const collect::ContextoPassagem& contexto) {
  for (const collect::ClockRow& row : relogios) {
    if (ui::StopRequested()) break;
    collect::TurnoRelogio turno(row, contexto, conexao_, app_, *this, this);
    IniciaTurnoNoRelatorio(row.idrep);
    // Its lines reach the log as they come: nothing else may write there
    // until it ends.
    turno_ao_vivo_ = true;
    try {
      AtendeRelogio(turno);
    } catch (...) {
      turno_ao_vivo_ = false;
      throw;
    }
    turno_ao_vivo_ = false;
    // Its lines are logged already, as they came.
    RegistraTurno(turno.Resultado());
  }
}

void TfmMain::AtendeEmParalelo(const std::vector<collect::ClockRow>& relogios,
                               const collect::ContextoPassagem& contexto, size_t simultaneos) {
  // Each worker's own: set up and used on its thread only.
  struct Trabalhador {
    std::unique_ptr<sdk::EscopoThread> escopo_sdk;
    db::Connection conexao;
    std::unique_ptr<AplicacaoTrabalhador> app;
  };
  std::vector<Trabalhador> trabalhadores(std::min(simultaneos, relogios.size()));
  // Slot i belongs to the worker serving clock i until the pool reports it
  // ended; only then does this thread read it.
  std::vector<std::unique_ptr<collect::TurnoRelogio>> turnos(relogios.size());
  const db::ConnectionSettings configuracao = conexao_.Settings;
  // Our own tables and new clocks' tables changed before any worker reads the
  // schema.
  AtualizaTabelasProprias(conexao_, banco_afd_,
                          [this](std::u16string_view linha) { Gravalog(linha); });
  collect::CriaTabelasDaPassagem(conexao_, banco_afd_, relogios,
                                 [this](std::u16string_view linha) { Gravalog(linha); });

  PoolRelogios pool(simultaneos);
  PoolRelogios::Tarefas tarefas;
  tarefas.ao_iniciar = [&](size_t t) {
    Trabalhador& trabalhador = trabalhadores[t];
    trabalhador.escopo_sdk = sdk_factory_->PreparaThread();
    trabalhador.conexao.Settings = configuracao;
    trabalhador.app = std::make_unique<AplicacaoTrabalhador>(app_.Time());
  };
  tarefas.ao_terminar = [&](size_t t) {
    Trabalhador& trabalhador = trabalhadores[t];
    trabalhador.conexao.Disconnect();
    trabalhador.escopo_sdk.reset();
  };
  tarefas.atende = [&](size_t t, size_t i) {
    Trabalhador& trabalhador = trabalhadores[t];
    turnos[i] = std::make_unique<collect::TurnoRelogio>(relogios[i], contexto, trabalhador.conexao,
                                                        *trabalhador.app, *this, nullptr);
    collect::TurnoRelogio& turno = *turnos[i];
    if (!trabalhador.conexao.Connected()) {
      try {
        trabalhador.conexao.Connect();
      } catch (const std::exception& e) {
        turno.RegistraFalha(u"Falha ao conectar no banco de dados. Mensagem: " + MessageOf(e));
        return;
      }
    }
    AtendeRelogio(turno);
  };
  tarefas.concluido = [&](size_t i) {
    EncerraTurno(*turnos[i]);
    turnos[i].reset();
  };
  // Which clocks the page already shows as being served.
  std::vector<bool> no_relatorio(relogios.size(), false);
  tarefas.enquanto_espera = [&] {
    std::u16string status;
    for (size_t i : pool.EmAndamento()) {
      status += (status.empty() ? u"Verificando: " : u", ") + relogios[i].idrep;
      if (!no_relatorio[i]) {
        no_relatorio[i] = true;
        IniciaTurnoNoRelatorio(relogios[i].idrep);
      }
    }
    // Only a change is shown: a console prints every caption it is given.
    if (status != Panel1.Get()) Panel1.Set(status);
    app_.ProcessMessages();
  };
  tarefas.parar = [] { return ui::StopRequested(); };
  pool.Executa(relogios.size(), tarefas);
}

void TfmMain::EncerraTurno(const collect::TurnoRelogio& turno) {
  // The turn's lines as one block, each with the moment it was written, so
  // the log reads as if the clocks had been served one after another.
  for (const collect::LinhaTurno& linha : turno.Linhas()) GravaLinha(linha.quando, linha.texto);
  RegistraTurno(turno.Resultado());
}

void TfmMain::PreparaListaRelogios() {
  EscreveListaRelogios(qyRelogios);
}

}  // namespace quelvar::host
