// The timer schedule, the pass over all clocks and the clock status column.
#include <chrono>
#include <exception>

#include "collect/ColetaRelogio.h"
#include "common/Utf.h"
#include "host/ListaRelogios.h"
#include "host/Settings.h"
#include "host/TfmMain.h"
#include "staff/EnviaColaboradores.h"

namespace quelvar::host {

void TfmMain::Timer1Timer(ui::Timer& sender) {
  // Only the first tick finds the start-up interval.
  if (sender.Interval() != std::chrono::milliseconds(60000)) {
    sender.SetInterval(std::chrono::milliseconds(60000));
  }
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
  try {
    SincronizaRelogios();
  } catch (const std::exception& e) {
    ultima_passagem_ = ResultadoPassagem::kExcecao;
    Gravalog(u"EXCEÇÃO: " + MessageOf(e));
  } catch (...) {
    ultima_passagem_ = ResultadoPassagem::kExcecao;
    Gravalog(u"EXCEÇÃO: erro desconhecido");
  }
  Timer1.SetEnabled(true);
  Timer1.Tag = 0;
}

void TfmMain::SincronizaRelogios() {
  conexao_.Disconnect();
  ConfiguraConexao();
  try {
    conexao_.Connect();
  } catch (const std::exception& e) {
    ultima_passagem_ = ResultadoPassagem::kFalhaConexao;
    Gravalog(u"Falha ao conectar no banco de dados. Mensagem: " + MessageOf(e));
    return;
  }
  Memo1.Clear();

  PreparaListaRelogios();
  qyRelogios.Open();
  while (!qyRelogios.Eof()) {
    turno_ = collect::ClockTurn{};
    turno_.row = LeRelogio(qyRelogios);
    turno_.Comunicando = false;
    const std::u16string verificando =
        u"Verificando: " + turno_.row.idrep + u" - " + turno_.row.descricao;
    Panel1.Set(verificando);
    Gravalog(verificando);
    turno_.vlidrep = turno_.row.idrep;
    app_.ProcessMessages();

    // The clock's turn works on the snapshot in turno_; nothing in it moves
    // the list's cursor. Both runs handle and log their own failures.
    collect::ColetaRelogio(*this);
    // Queued employee changes go only to a clock that answered in this pass.
    if (turno_.Comunicando) staff::EnviaColaboradores(*this);

    qyRelogios.Next();
    // To the view only: the file keeps the lines of the clocks without gaps.
    Memo1.Add(u"");
    Memo1.Add(u"");
  }
  qyRelogios.Close();
  conexao_.Disconnect();

  Gravalog(u"Tudo sincronizado");
  Panel1.Set(u"");
  ultima_passagem_ = ResultadoPassagem::kSincronizado;
}

void TfmMain::PreparaListaRelogios() {
  EscreveListaRelogios(qyRelogios);
}

collect::ClockRow TfmMain::LeRelogio(const db::Query& lista) {
  collect::ClockRow row;
  row.idempresa = static_cast<std::int32_t>(lista.FieldByName(u"idempresa").AsInteger());
  row.idunidade = static_cast<std::int32_t>(lista.FieldByName(u"idunidade").AsInteger());
  row.idrep = lista.FieldByName(u"idrep").AsString();
  row.descricao = lista.FieldByName(u"descricao").AsString();
  row.ip = lista.FieldByName(u"ip").AsString();
  row.portaip = static_cast<std::int32_t>(lista.FieldByName(u"portaip").AsInteger());
  return row;
}

void TfmMain::AtualizaStatus(std::u16string_view Status) {
  qyExecSQL.Close();
  qyExecSQL.SQL.Clear();
  qyExecSQL.SQL.Add(u"update tbrep set dhultimostatus = getdate(), ultimostatus = :pstatus");
  qyExecSQL.SQL.Add(u"where idrep = :pidrep");
  qyExecSQL.ParamText(u"pstatus", std::u16string(Status));
  qyExecSQL.ParamText(u"pidrep", turno_.row.idrep);
  qyExecSQL.ExecSQL();
}

}  // namespace quelvar::host
