// The pass over all clocks: the list, the pool and each turn's environment.
#include "host/pass/Passagem.h"

#include <algorithm>
#include <exception>

#include "collect/TabelasDaPassagem.h"
#include "collect/TurnoRelogio.h"
#include "common/Utf.h"
#include "external/sdk/RepSdk.h"
#include "host/pass/AplicacaoTrabalhador.h"
#include "host/pass/AtendimentoRelogio.h"
#include "host/pass/ListaRelogios.h"
#include "host/pass/PoolRelogios.h"
#include "host/pass/TabelasProprias.h"
#include "host/settings/Settings.h"
#include "ui/StopRequest.h"

namespace quelvar::host {

Passagem::Passagem(ui::Application& app, std::filesystem::path pasta, Vista vista)
    : app_(app), pasta_(std::move(pasta)), vista_(std::move(vista)), ini_(SettingsFile(pasta_)) {}

Passagem::~Passagem() = default;

void Passagem::Gravalog(std::u16string_view texto) {
  vista_.grava(app_.Time().Now(), texto);
}

std::u16string Passagem::Executa() {
  std::u16string falha;
  try {
    falha = Sincroniza();
  } catch (const std::exception& e) {
    ultima_ = ResultadoPassagem::kExcecao;
    falha = u"EXCEÇÃO: " + MessageOf(e);
    Gravalog(falha);
  } catch (...) {
    ultima_ = ResultadoPassagem::kExcecao;
    falha = u"EXCEÇÃO: erro desconhecido";
    Gravalog(falha);
  }
  // A pass an exception ended still leaves the page's "in progress"; its
  // summary would count only part of the clocks, so it is not logged.
  EncerraRelatorio(false);
  AlertaPassagem(falha);
  return falha;
}

FabricaTurnos& Passagem::Fabrica() {
  if (!fabrica_) {
    sdk::SdkSelection selecao = SelectSdkFromSettings(pasta_);
    std::unique_ptr<sdk::RepSdkFactory> sdk = std::move(selecao.factory);
    if (!sdk) sdk = std::make_unique<sdk::UnavailableSdkFactory>(selecao.problem);
    if (!selecao.problem.empty()) Gravalog(Utf8ToUtf16(selecao.problem));
    fabrica_ = std::make_unique<FabricaTurnos>(std::move(sdk));
    fabrica_->AoCriarJanela = AoCriarJanelaRelogio;
  }
  return *fabrica_;
}

void Passagem::Configura() {
  const ConnectionConfig config = ReadConnectionConfig(ini_);
  vista_.modo_debug(config.ModoDebug);
  conexao_.Settings = config.conexao;
  banco_afd_ = config.BancoAFD;
  Fabrica();
}

std::u16string Passagem::Sincroniza() {
  resultados_.clear();
  conexao_.Disconnect();
  Configura();
  try {
    conexao_.Connect();
  } catch (const std::exception& e) {
    ultima_ = ResultadoPassagem::kFalhaConexao;
    const std::u16string falha = u"Falha ao conectar no banco de dados. Mensagem: " + MessageOf(e);
    Gravalog(falha);
    return falha;
  }
  vista_.memo.Clear();

  // The list is read whole before the first turn: turns run on other
  // connections, and nothing in a turn moves it.
  std::vector<collect::ClockRow> relogios;
  EscreveListaRelogios(qyRelogios);
  qyRelogios.Open();
  for (; !qyRelogios.Eof(); qyRelogios.Next()) relogios.push_back(LeRelogio(qyRelogios));
  qyRelogios.Close();

  IniciaRelatorio(relogios);
  const collect::ContextoPassagem contexto{banco_afd_, vl_cpf_, vista_.janela, board_};
  const std::int32_t simultaneos = ReadRelogiosSimultaneos(ini_);
  Atende(relogios, contexto, static_cast<size_t>(std::max(simultaneos, 1)));
  conexao_.Disconnect();

  const bool interrompida = ui::StopRequested();
  const std::u16string resumo = EncerraRelatorio(interrompida);
  // A pass with no active clock has nothing to sum up.
  if (!relogios.empty()) Gravalog(resumo);
  if (interrompida) {
    ultima_ = ResultadoPassagem::kInterrompida;
    Gravalog(u"Passagem interrompida: parada solicitada");
    vista_.status.Set(u"");
    return {};
  }
  Gravalog(u"Tudo sincronizado");
  vista_.status.Set(u"");
  ultima_ = ResultadoPassagem::kSincronizado;
  return {};
}

void Passagem::Atende(const std::vector<collect::ClockRow>& relogios,
                      const collect::ContextoPassagem& contexto, size_t simultaneos) {
  // One worker is the calling thread: on the pass's connection and the
  // window's application, its lines logged as they come.
  const bool no_chamador = simultaneos == 1;
  // Each worker's own: set up and used on its thread only.
  struct Trabalhador {
    std::unique_ptr<sdk::EscopoThread> escopo_sdk;
    db::Connection conexao;
    std::unique_ptr<AplicacaoTrabalhador> app;
  };
  std::vector<Trabalhador> trabalhadores(no_chamador ? 0 : std::min(simultaneos, relogios.size()));
  // Slot i belongs to the worker serving clock i until the pool reports it
  // ended; only then does this thread read it.
  std::vector<std::unique_ptr<collect::TurnoRelogio>> turnos(relogios.size());
  const db::ConnectionSettings configuracao = conexao_.Settings;
  if (!no_chamador) {
    // Our own tables and new clocks' tables changed before any worker reads
    // the schema. With one worker each turn makes its own, in the original
    // order.
    AtualizaTabelasProprias(conexao_, banco_afd_,
                            [this](std::u16string_view linha) { Gravalog(linha); });
    collect::CriaTabelasDaPassagem(conexao_, banco_afd_, relogios,
                                   [this](std::u16string_view linha) { Gravalog(linha); });
  }
  FabricaTurnos& fabrica = Fabrica();

  PoolRelogios pool(simultaneos);
  PoolRelogios::Tarefas tarefas;
  tarefas.ao_iniciar = [&](size_t t) {
    if (no_chamador) return;
    Trabalhador& trabalhador = trabalhadores[t];
    trabalhador.escopo_sdk = fabrica.Sdk().PreparaThread();
    trabalhador.conexao.Settings = configuracao;
    trabalhador.app = std::make_unique<AplicacaoTrabalhador>(app_.Time());
  };
  tarefas.ao_terminar = [&](size_t t) {
    if (no_chamador) return;
    Trabalhador& trabalhador = trabalhadores[t];
    trabalhador.conexao.Disconnect();
    trabalhador.escopo_sdk.reset();
  };
  tarefas.atende = [&](size_t t, size_t i) {
    if (no_chamador) {
      turnos[i] = fabrica.Novo(relogios[i], contexto, conexao_, app_, this);
      IniciaTurnoNoRelatorio(relogios[i].idrep);
      // Its lines reach the log as they come: nothing else may write there
      // until it ends.
      turno_ao_vivo_ = true;
      try {
        AtendeRelogio(*turnos[i]);
      } catch (...) {
        turno_ao_vivo_ = false;
        throw;
      }
      turno_ao_vivo_ = false;
      return;
    }
    Trabalhador& trabalhador = trabalhadores[t];
    turnos[i] = fabrica.Novo(relogios[i], contexto, trabalhador.conexao, *trabalhador.app, nullptr);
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
    if (turnos[i]) EncerraTurno(*turnos[i], no_chamador);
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
    if (status != vista_.status.Get()) vista_.status.Set(status);
    app_.ProcessMessages();
  };
  tarefas.parar = [] { return ui::StopRequested(); };
  pool.Executa(relogios.size(), tarefas);
}

void Passagem::EncerraTurno(const collect::TurnoRelogio& turno, bool ao_vivo) {
  // The turn's lines as one block, each with the moment it was written, so
  // the log reads as if the clocks had been served one after another.
  if (!ao_vivo) {
    for (const collect::LinhaTurno& linha : turno.Linhas()) vista_.grava(linha.quando, linha.texto);
  }
  RegistraTurno(turno.Resultado());
}

void Passagem::Linha(const collect::LinhaTurno& linha) {
  vista_.grava(linha.quando, linha.texto);
}

void Passagem::Status(std::u16string_view texto) {
  vista_.status.Set(std::u16string(texto));
}

}  // namespace quelvar::host
