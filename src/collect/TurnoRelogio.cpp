/*
 * Carries out the host side of one clock's turn: it keeps log lines and mirrors them live, stores
 * lines through ImportaAfd, tallies stored NSRs in the outcome, and notes refused or undeliverable
 * NSRs in the collection ledger. GravaRegistro and AdiaNsr share recusado_: a refused store leaves
 * its outcome there, so that the AdiaNsr that follows for the same line records why it was
 * refused. The hand-over mark is made on first use by Entregas and cleared by EsqueceEntregas once
 * the turn's records are committed.
 */
#include "collect/TurnoRelogio.h"

#include <string>

#include "collect/ImportaAfd.h"
#include "collect/InstrucoesAfd.h"
#include "collect/LivroColeta.h"
#include "common/Utf.h"
#include "external/database/Query.h"
#include "ui/StopRequest.h"

namespace quelvar::collect {

TurnoRelogio::TurnoRelogio(ClockRow row, const ContextoPassagem& contexto, db::Connection& conexao,
                           ui::Application& app, JanelasRelogio& janelas, TurnoAoVivo* ao_vivo)
    : row_(std::move(row)),
      contexto_(contexto),
      conexao_(conexao),
      app_(app),
      janelas_(janelas),
      ao_vivo_(ao_vivo) {
  // The outcome names the clock from the start, so a turn that fails early still reports which
  // clock it was.
  resultado_.idrep = row_.idrep;
  resultado_.descricao = row_.descricao;
}

void TurnoRelogio::Gravalog(std::u16string_view Entrada) {
  // Never fails: a line that cannot be kept is not worth stopping the turn.
  try {
    linhas_.push_back({app_.Time().Now(), std::u16string(Entrada)});
    if (ao_vivo_) ao_vivo_->Linha(linhas_.back());
  } catch (...) {
  }
}

void TurnoRelogio::RegistraFalha(std::u16string_view texto) {
  Gravalog(texto);
  // Only the first failure becomes the outcome; later ones still reach the log.
  if (!resultado_.falha.empty()) return;
  resultado_.falha = texto;
  // Every wait of a turn gives up once a stop is requested: a first failure
  // after that is the stop's doing, not the clock's.
  resultado_.interrompido = ui::StopRequested();
}

void TurnoRelogio::AtualizaStatus(std::u16string_view Status) {
  db::Query qyExecSQL(conexao_);
  qyExecSQL.SQL.AddLines(TextoAtualizaStatus());
  qyExecSQL.ParamText(u"pstatus", std::u16string(Status));
  qyExecSQL.ParamVarchar(u"pidrep", row_.idrep);
  qyExecSQL.ExecSQL();
}

bool TurnoRelogio::GravaRegistro(std::u16string_view Linha) {
  ResultadoRegistro registro = collect::ImportaAfd(*this, Linha);
  if (registro.Armazenado()) {
    // A stored line drops any refusal left from before, so AdiaNsr cannot pick up a stale one.
    recusado_.reset();
    return true;
  }
  recusado_ = std::move(registro);
  return false;
}

void TurnoRelogio::Anota(const ResultadoRegistro& registro) {
  if (!registro.aviso.empty()) Gravalog(registro.aviso);
  if (registro.destino != DestinoRegistro::Gravado) return;
  // The NSR is the line's first nine characters: a line starting "000001234" counts as NSR 1234.
  const std::int64_t nsr = std::stoll(Utf16ToUtf8(registro.linha.substr(0, 9)));
  // The post-increment counts the record and lets the first one set the lowest NSR whatever the 0
  // it starts at.
  if (resultado_.registros_gravados++ == 0 || nsr < resultado_.primeiro_nsr) {
    resultado_.primeiro_nsr = nsr;
  }
  if (nsr > resultado_.maior_nsr) resultado_.maior_nsr = nsr;
  if (contexto_.registros_ao_vivo) contexto_.registros_ao_vivo->RegistroGravado(row_.idrep);
}

void TurnoRelogio::MostraStatus(std::u16string_view texto) {
  if (ao_vivo_) ao_vivo_->Status(texto);
}

void TurnoRelogio::NsrIgnorado(std::int32_t /*nsr*/) {
  ++resultado_.nsrs_ignorados;
}

bool TurnoRelogio::AdiaNsr(std::int32_t nsr, std::u16string_view linha) {
  ResultadoRegistro registro;
  if (linha.empty()) {
    registro.destino = DestinoRegistro::Ignorado;
  } else if (recusado_ && recusado_->linha == linha) {
    registro = std::move(*recusado_);
  } else {
    registro = {DestinoRegistro::Recusado, std::u16string(linha), {}};
  }
  // Cleared on every branch, so one refusal is noted at most once.
  recusado_.reset();
  try {
    LivroColeta(conexao_, contexto_.banco_afd, row_.idrep)
        .Registra(nsr, registro.destino, registro.linha);
    return true;
  } catch (const std::exception& e) {
    Gravalog(u"Falha ao registrar NSR pendente: " + MessageOf(e));
    return false;
  }
}

EntregasAfd& TurnoRelogio::Entregas() {
  if (!entregas_) {
    auto entregas = std::make_unique<EntregasAfd>(conexao_, contexto_.banco_afd, row_.idrep);
    if (const auto recuperado = entregas->Prepara()) {
      Gravalog(u"Registro já entregue ao spimportaafd, apenas gravado: NSR " + *recuperado);
    }
    entregas_ = std::move(entregas);
  }
  return *entregas_;
}

void TurnoRelogio::EsqueceEntregas() {
  if (!entregas_) return;
  try {
    entregas_->Esquece();
  } catch (const std::exception& e) {
    Gravalog(u"Falha ao limpar a marca de entrega: " + MessageOf(e));
  }
}

std::unique_ptr<clock::TfQuelVar> TurnoRelogio::NovaJanelaRelogio() {
  return janelas_.NovaJanelaRelogio(*this, app_);
}

}  // namespace quelvar::collect
