/*
 * Keeps one pass's status snapshot and the totals of its summary line. The pass calls
 * IniciaPassagem first, then IniciaTurno and TerminaTurno for each clock, then TerminaPassagem.
 * Each step republishes the whole snapshot when there is a board. For a turn that reached its
 * clock, the health store is read before and after the write, and the two rows decide the alerts
 * sent to the runner. The summary counters grow from zero across every call on one object.
 */
#include "host/RelatorioPassagem.h"

#include "common/Utf.h"
#include "health/AlertDecision.h"

namespace quelvar::host {
namespace {

std::u16string Hora(std::chrono::system_clock::time_point moment) {
  std::u16string text = health::HoraIso(moment);
  // The character at index 10 of HoraIso's text becomes a space, as in the next-pass time of the
  // timer schedule.
  text[10] = u' ';
  return text;
}

// "12,3 s": the decimal comma of the log's other texts.
std::u16string Duracao(std::chrono::milliseconds duracao) {
  // Truncates to tenths: 12345 ms is 123 tenths, shown as "12,3 s".
  const long long decimos = duracao.count() / 100;
  return ToU16(decimos / 10) + u"," + ToU16(decimos % 10) + u" s";
}

}  // namespace

RelatorioPassagem::RelatorioPassagem(health::StatusBoard* board, health::AlertRunner* alertas,
                                     std::int32_t falhas_alerta)
    : board_(board), alertas_(alertas), falhas_alerta_(falhas_alerta) {}

void RelatorioPassagem::IniciaPassagem(std::vector<health::ClockStatus> relogios,
                                       std::chrono::system_clock::time_point inicio) {
  snapshot_.falhas_alerta = falhas_alerta_;
  snapshot_.relogios = std::move(relogios);
  if (board_) {
    const auto anterior = board_->Current();
    // Carries the totals of earlier passes over from the snapshot this one replaces.
    snapshot_.ultima_passagem_fim = anterior->ultima_passagem_fim;
    snapshot_.ultima_passagem_ms = anterior->ultima_passagem_ms;
    snapshot_.passagens_concluidas = anterior->passagens_concluidas;
    for (const auto& antes : anterior->relogios) {
      // Counters follow each clock by idrep, so a clock that has left the list loses its counters.
      if (auto* r = Relogio(antes.saude.idrep)) r->contadores = antes.contadores;
    }
    board_->ResetLiveRecords();
  }
  for (auto& r : snapshot_.relogios) r.etapa = health::TurnStage::kAguardando;
  // Running, started at `inicio`, covering every listed clock, with none concluded yet.
  snapshot_.passagem = {true, Hora(inicio), static_cast<std::int32_t>(snapshot_.relogios.size()),
                        0};
  inicio_ = inicio;
  Publica();
}

health::ClockStatus* RelatorioPassagem::Relogio(const std::u16string& idrep) {
  for (auto& r : snapshot_.relogios) {
    if (r.saude.idrep == idrep) return &r;
  }
  return nullptr;
}

void RelatorioPassagem::IniciaTurno(const std::u16string& idrep) {
  if (auto* r = Relogio(idrep)) r->etapa = health::TurnStage::kAtendendo;
  Publica();
}

std::vector<std::u16string> RelatorioPassagem::TerminaTurno(health::HealthStore& store,
                                                            const collect::ResultadoTurno& turno,
                                                            const health::LedgerCounts& ledger) {
  std::vector<std::u16string> linhas;
  // Every ended turn advances the page's progress, even one left to another instance.
  ++snapshot_.passagem.concluidos;
  health::ClockStatus* relogio = Relogio(turno.idrep);
  if (relogio) relogio->etapa = health::TurnStage::kConcluido;
  // A clock held by another instance is that instance's turn; one this
  // instance could not even reserve (its database failed) is a failure here.
  if (!turno.atendido && !turno.Falhou()) {
    // Held by another instance: only the stage changes, with no totals and no stored health.
    Publica();
    return linhas;
  }
  // From here the turn counts as served, including a failed reservation that never reached the
  // clock.
  ++atendidos_;
  registros_ += turno.registros_gravados;
  if (relogio) {
    ++relogio->contadores.passagens;
    relogio->contadores.registros += turno.registros_gravados;
    if (turno.Falhou()) ++relogio->contadores.falhas;
  }
  enviados_ += turno.colaboradores_enviados;
  recusados_ += turno.colaboradores_recusados;
  if (turno.Falhou()) {
    ++falharam_;
    // Clocks 3 and 7 with descriptions A and B give "3 - A, 7 - B".
    nomes_falhas_ += (nomes_falhas_.empty() ? u"" : u", ") + turno.idrep + u" - " + turno.descricao;
    if (relogio) relogio->etapa = health::TurnStage::kFalhou;
  }
  // No exchange with the clock took place: its health stays as it was.
  if (!turno.atendido) {
    Publica();
    return linhas;
  }
  try {
    // Both readings go to DecideAlerts, so an alert depends on how this write changed the stored
    // row.
    const auto antes = store.Le(turno.idrep);
    store.Grava(turno, ledger);
    const auto depois = store.Le(turno.idrep);
    if (depois) {
      if (relogio) {
        // The list's description is kept in place of the stored one.
        const std::u16string descricao = relogio->saude.descricao;
        relogio->saude = *depois;
        relogio->saude.descricao = descricao;
        relogio->registrado = true;
        relogio->estado = health::StateOf(*depois, true, falhas_alerta_);
      }
      if (alertas_) {
        for (const auto& evento : health::DecideAlerts(antes, *depois, falhas_alerta_)) {
          alertas_->Submit(evento);
        }
      }
    }
  } catch (const std::exception& e) {
    // A store failure becomes a log line; the pass goes on and the snapshot is still published.
    linhas.push_back(u"Falha ao gravar a situação do relógio " + turno.idrep + u": " +
                     MessageOf(e));
  }
  Publica();
  return linhas;
}

std::u16string RelatorioPassagem::TerminaPassagem(std::chrono::system_clock::time_point fim) {
  // Measured from the `inicio` given to IniciaPassagem.
  const auto duracao = std::chrono::duration_cast<std::chrono::milliseconds>(fim - inicio_);
  snapshot_.passagem.em_andamento = false;
  // Every clock leaves the pass, whatever stage it reached.
  for (auto& r : snapshot_.relogios) r.etapa = health::TurnStage::kForaDaPassagem;
  snapshot_.ultima_passagem_fim = Hora(fim);
  snapshot_.ultima_passagem_ms = duracao.count();
  ++snapshot_.passagens_concluidas;
  Publica();
  // "sem falha" is served minus failed: 5 served with 2 failed gives "5 relógio(s) atendido(s), 3
  // sem falha, 2 com falha".
  return u"Resumo: " + ToU16(atendidos_) + u" relógio(s) atendido(s), " +
         ToU16(atendidos_ - falharam_) + u" sem falha, " + ToU16(falharam_) + u" com falha" +
         (nomes_falhas_.empty() ? u"" : u" (" + nomes_falhas_ + u")") + u"; " + ToU16(registros_) +
         u" registro(s) gravado(s); colaboradores: " + ToU16(enviados_) + u" enviado(s), " +
         ToU16(recusados_) + u" recusado(s); duração " + Duracao(duracao);
}

void RelatorioPassagem::Publica() {
  if (!board_) return;
  // Stamped with the moment of publishing, not a moment of the pass.
  snapshot_.gerado_em = Hora(std::chrono::system_clock::now());
  board_->Publish(snapshot_);
}

}  // namespace quelvar::host
