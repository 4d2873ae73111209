/*
 * Keeps one pass's status snapshot and the totals of its summary line. IniciaPassagem seeds the
 * snapshot from the clock list, carrying counters and last-pass fields over from the board's
 * current snapshot and overlaying health this run could not write. IniciaTurno and TerminaTurno
 * move each clock through its stages; TerminaTurno also reads, applies and writes the clock's
 * health and submits alerts. TerminaPassagem closes the snapshot and builds the summary. Each
 * change ends in Publica, which stamps the snapshot with the application's time and hands it to
 * the board, when there is one.
 */
#include "host/pass/RelatorioPassagem.h"

#include <algorithm>

#include "common/Utf.h"
#include "health/AlertDecision.h"

namespace quelvar::host {
namespace {

std::u16string Hora(std::chrono::system_clock::time_point moment) {
  return health::HoraLocal(moment);
}

void Junta(std::u16string& nomes, const std::u16string& nome) {
  // Separator only between names: empty then "A" gives "A", then "B" gives "A, B".
  nomes += (nomes.empty() ? u"" : u", ") + nome;
}

std::u16string EntreParenteses(const std::u16string& nomes) {
  // No names add nothing, so the line never shows an empty "()".
  return nomes.empty() ? u"" : u" (" + nomes + u")";
}

// What the summary says of a failure: its first line, the one that names
// what went wrong (the lines after it are details the turn's block has).
std::u16string PrimeiraLinha(const std::u16string& texto) {
  // With no line break find_first_of gives npos and substr keeps the whole text.
  return texto.substr(0, texto.find_first_of(u"\r\n"));
}

// "12,3 s": the decimal comma of the log's other texts.
std::u16string Duracao(std::chrono::milliseconds duracao) {
  // Truncates to tenths: 12345 ms is 123 tenths, "12,3 s"; 99 ms gives "0,0 s".
  const long long decimos = duracao.count() / 100;
  return ToU16(decimos / 10) + u"," + ToU16(decimos % 10) + u" s";
}

}  // namespace

RelatorioPassagem::RelatorioPassagem(ui::Clock& relogio, const Opcoes& opcoes)
    : relogio_(relogio), opcoes_(opcoes) {}

void RelatorioPassagem::IniciaPassagem(std::vector<health::ClockStatus> relogios,
                                       std::chrono::system_clock::time_point inicio) {
  snapshot_.falhas_alerta = opcoes_.falhas_alerta;
  snapshot_.relogios = std::move(relogios);
  if (opcoes_.board) {
    // Counters and last-pass fields come from the board's previous snapshot, matched by idrep;
    // clocks not in the new list are skipped.
    const auto anterior = opcoes_.board->Current();
    snapshot_.ultima_passagem_fim = anterior->ultima_passagem_fim;
    snapshot_.ultima_passagem_ms = anterior->ultima_passagem_ms;
    snapshot_.passagens_concluidas = anterior->passagens_concluidas;
    for (const auto& antes : anterior->relogios) {
      if (auto* r = Relogio(antes.saude.idrep)) r->contadores = antes.contadores;
    }
    opcoes_.board->ResetLiveRecords();
  }
  for (auto& r : snapshot_.relogios) {
    r.etapa = health::TurnStage::kAguardando;
    // What this run could not write is newer than what the table holds.
    if (!opcoes_.nao_gravada) continue;
    const auto guardada = opcoes_.nao_gravada->find(r.saude.idrep);
    if (guardada == opcoes_.nao_gravada->end()) continue;
    // The list's description is kept over the one in the stored health.
    const std::u16string descricao = r.saude.descricao;
    r.saude = guardada->second;
    r.saude.descricao = descricao;
    r.registrado = true;
    r.estado = health::StateOf(r.saude, true, opcoes_.falhas_alerta);
  }
  snapshot_.limite_tentativa_s = health::OverdueLimit(opcoes_.temposinc, snapshot_.relogios);
  // The total is the number of listed clocks; the count of ended turns starts at 0 and grows in
  // TerminaTurno.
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

std::vector<std::u16string> RelatorioPassagem::TerminaTurno(
    health::HealthStore& store, const collect::ResultadoTurno& turno,
    const std::optional<health::LedgerCounts>& ledger) {
  std::vector<std::u16string> linhas;
  // Counted for every turn, held ones included, so the page's progress reaches the total.
  ++snapshot_.passagem.concluidos;
  health::ClockStatus* relogio = Relogio(turno.idrep);
  if (relogio) relogio->etapa = health::TurnStage::kConcluido;
  // A clock held by another instance is that instance's turn.
  if (!turno.atendido && turno.falha.empty()) {
    Publica();
    return linhas;
  }
  // Only turns served or failed reach here and count in the summary.
  ++atendidos_;
  registros_ += turno.registros_gravados;
  if (relogio) {
    ++relogio->contadores.passagens;
    relogio->contadores.registros += turno.registros_gravados;
    if (turno.Falhou()) ++relogio->contadores.falhas;
  }
  enviados_ += turno.colaboradores_enviados;
  recusados_ += turno.colaboradores_recusados;
  const std::u16string nome = turno.idrep + u" - " + turno.descricao;
  if (turno.Falhou()) {
    ++falharam_;
    nomes_falhas_ += (nomes_falhas_.empty() ? u"" : u"; ") + turno.idrep + u" - " +
                     turno.descricao + u": " + PrimeiraLinha(turno.falha);
    if (relogio) relogio->etapa = health::TurnStage::kFalhou;
  } else if (turno.Interrompido()) {
    ++interrompidos_;
    Junta(nomes_interrompidos_, nome);
  }

  std::optional<health::ClockHealth> antes;
  bool da_tabela = false;
  // The default iterator is never used: da_memoria is false whenever nao_gravada is null.
  const auto guardada =
      opcoes_.nao_gravada ? opcoes_.nao_gravada->find(turno.idrep) : SaudeNaoGravada::iterator{};
  const bool da_memoria = opcoes_.nao_gravada && guardada != opcoes_.nao_gravada->end();
  if (da_memoria) antes = guardada->second;
  health::ClockHealth depois;
  try {
    // Health kept in memory is newer than the table, so the table is read only when none is kept.
    if (!da_memoria) {
      antes = store.Le(turno.idrep);
      da_tabela = true;
    }
    depois = health::AplicaTurno(antes, turno, ledger);
    store.Grava(depois);
    // Once written, the kept copy is dropped, so the clock's next turn reads the table again.
    if (da_memoria) opcoes_.nao_gravada->erase(guardada);
  } catch (const std::exception& e) {
    linhas.push_back(u"Falha ao gravar a situação do relógio " + turno.idrep + u": " +
                     MessageOf(e));
    ++nao_gravados_;
    Junta(nomes_nao_gravados_, nome);
    // The table unread, the page's copy is the best there is.
    if (!da_memoria && !da_tabela && relogio && relogio->registrado) antes = relogio->saude;
    depois = health::AplicaTurno(antes, turno, ledger);
    // Readers of the table see its last attempt grow old and count the clock
    // as failing once it is overdue; so do the alerts, which would otherwise
    // never see a run of failures that nothing could record.
    if (turno.Falhou() && !da_memoria && antes &&
        health::Overdue(antes->ultima_tentativa, snapshot_.limite_tentativa_s, turno.inicio)) {
      // Example: with falhas_alerta 3 and a computed count of 1 the kept count becomes 3; with
      // falhas_alerta 0 it is at least 1.
      depois.falhas_seguidas =
          std::max(depois.falhas_seguidas, std::max<std::int32_t>(opcoes_.falhas_alerta, 1));
    }
    // Kept so that later turns build on this health instead of the older row still in the table.
    if (opcoes_.nao_gravada) (*opcoes_.nao_gravada)[turno.idrep] = depois;
  }
  if (relogio) {
    // As in IniciaPassagem, the list's description survives the new health.
    const std::u16string descricao = relogio->saude.descricao;
    relogio->saude = depois;
    relogio->saude.descricao = descricao;
    relogio->registrado = true;
    relogio->atrasado = false;
    relogio->estado = health::StateOf(depois, true, opcoes_.falhas_alerta);
  }
  if (opcoes_.alertas) {
    // Alerts compare the health before and after the turn, so they are decided whether or not the
    // write succeeded.
    for (const auto& evento : health::DecideAlerts(antes, depois, opcoes_.falhas_alerta)) {
      opcoes_.alertas->Submit(evento);
    }
  }
  Publica();
  return linhas;
}

std::u16string RelatorioPassagem::TerminaPassagem(std::chrono::system_clock::time_point fim,
                                                  bool interrompida) {
  // Measured from the start given to IniciaPassagem.
  const auto duracao = std::chrono::duration_cast<std::chrono::milliseconds>(fim - inicio_);
  snapshot_.passagem.em_andamento = false;
  for (auto& r : snapshot_.relogios) r.etapa = health::TurnStage::kForaDaPassagem;
  snapshot_.ultima_passagem_fim = Hora(fim);
  snapshot_.ultima_passagem_ms = duracao.count();
  ++snapshot_.passagens_concluidas;
  Publica();
  // An interrupted turn marks the summary as interrupted even when the pass itself was not
  // stopped.
  const bool mostra_interrupcao = interrompida || interrompidos_ > 0;
  return std::u16string(u"Resumo") + (mostra_interrupcao ? u" (passagem interrompida)" : u"") +
         u": " + ToU16(atendidos_) + u" relógio(s) atendido(s), " +
         ToU16(atendidos_ - falharam_ - interrompidos_) + u" sem falha, " + ToU16(falharam_) +
         u" com falha" + EntreParenteses(nomes_falhas_) +
         (interrompidos_ > 0 ? u", " + ToU16(interrompidos_) + u" interrompido(s)" +
                                   EntreParenteses(nomes_interrompidos_)
                             : u"") +
         u"; " + ToU16(registros_) + u" registro(s) gravado(s); colaboradores: " +
         ToU16(enviados_) + u" enviado(s), " + ToU16(recusados_) + u" recusado(s); duração " +
         Duracao(duracao) +
         (nao_gravados_ > 0 ? u"; situação não gravada: " + ToU16(nao_gravados_) + u" relógio(s)" +
                                  EntreParenteses(nomes_nao_gravados_)
                            : u"");
}

void RelatorioPassagem::Publica() {
  // Without a board nothing is stamped or published.
  if (!opcoes_.board) return;
  snapshot_.gerado_em = Hora(relogio_.Now());
  opcoes_.board->Publish(snapshot_);
}

}  // namespace quelvar::host
