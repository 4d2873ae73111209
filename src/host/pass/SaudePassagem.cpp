// What the pass reports beyond the log: each clock's health, the alerts and
// the status page's view of the pass in progress.
#include <algorithm>

#include "collect/IdentificadorSeguro.h"
#include "collect/LivroColeta.h"
#include "common/Utf.h"
#include "health/AlertDecision.h"
#include "host/pass/Passagem.h"
#include "host/settings/Settings.h"

namespace quelvar::host {

bool Passagem::AlgumRelogioFalhou() const {
  return std::any_of(resultados_.begin(), resultados_.end(),
                     [](const collect::ResultadoTurno& r) { return r.Falhou(); });
}

void Passagem::UsaSituacao(health::StatusBoard* board, health::AlertRunner* alertas,
                           health::AlertSink* outros_avisos) {
  board_ = board;
  alertas_ = alertas;
  avisos_.Clear();
  avisos_.Add(alertas);
  avisos_.Add(outros_avisos);
}

void Passagem::GravaAlertas() {
  if (!alertas_ || turno_ao_vivo_) return;
  for (const auto& relato : alertas_->TakeReports()) vista_.grava(relato.quando, relato.texto);
}

void Passagem::AlertaPassagem(const std::u16string& falha) {
  if (falha.empty()) {
    // Only a pass that ran re-arms the alert; a stopped one proves nothing.
    if (ultima_ == ResultadoPassagem::kSincronizado) alerta_passagem_enviado_ = false;
    return;
  }
  if (alerta_passagem_enviado_) return;
  alerta_passagem_enviado_ = true;
  avisos_.Submit(health::PassAlert(falha));
}

void Passagem::IniciaRelatorio(const std::vector<collect::ClockRow>& relogios) {
  const std::int32_t falhas_alerta = ReadFalhasAlerta(ini_);
  relatorio_.emplace(app_.Time(), RelatorioPassagem::Opcoes{
                                      board_, avisos_.Empty() ? nullptr : &avisos_, falhas_alerta,
                                      ReadTempoSinc(ini_), &saude_nao_gravada_});
  saude_.reset();
  if (collect::IdentificadorSeguro(banco_afd_)) saude_.emplace(conexao_, banco_afd_);

  std::vector<health::ActiveClock> ativos;
  for (const auto& row : relogios)
    ativos.push_back({row.idrep, row.descricao, row.ip, row.portaip});
  std::vector<health::ClockHealth> anteriores;
  // Only the page shows the health kept so far; a pass without one need not
  // read it.
  if (board_ && saude_) {
    try {
      anteriores = saude_->LeTodos();
    } catch (const std::exception& e) {
      Gravalog(u"Situação dos relógios não lida: " + MessageOf(e));
    }
  }
  relatorio_->IniciaPassagem(health::MergeHealth(ativos, anteriores, falhas_alerta),
                             app_.Time().Now());
}

void Passagem::IniciaTurnoNoRelatorio(const std::u16string& idrep) {
  if (relatorio_) relatorio_->IniciaTurno(idrep);
}

void Passagem::RegistraTurno(const collect::ResultadoTurno& resultado) {
  resultados_.push_back(resultado);
  if (relatorio_) {
    // None when not counted: the health keeps the counts it had.
    std::optional<health::LedgerCounts> ledger;
    // A clock whose id is unfit for a table name has no ledger: its turn
    // failed before the collection; nor has a clock whose lock was not taken.
    if (saude_ && resultado.atendido && collect::IdentificadorSeguro(resultado.idrep)) {
      try {
        const collect::ContagemPendencias contagem =
            collect::ContaPendencias(conexao_, banco_afd_, resultado.idrep);
        ledger = health::LedgerCounts{contagem.aguardando, contagem.perdidos};
      } catch (const std::exception& e) {
        Gravalog(u"Falha ao contar os registros pendentes do relógio " + resultado.idrep + u": " +
                 MessageOf(e));
      }
    }
    if (saude_) {
      for (const auto& linha : relatorio_->TerminaTurno(*saude_, resultado, ledger)) {
        Gravalog(linha);
      }
    }
  }
  GravaAlertas();
  // To the view only: the file keeps the lines of the clocks without gaps.
  vista_.memo.Add(u"");
  vista_.memo.Add(u"");
}

std::u16string Passagem::EncerraRelatorio(bool interrompida) {
  if (!relatorio_) return {};
  const std::u16string resumo = relatorio_->TerminaPassagem(app_.Time().Now(), interrompida);
  relatorio_.reset();
  saude_.reset();
  return resumo;
}

}  // namespace quelvar::host
