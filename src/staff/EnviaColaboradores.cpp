#include "staff/EnviaColaboradores.h"

#include <exception>
#include <stdexcept>

#include "collect/IdentificadorSeguro.h"
#include "collect/SomenteNumeros.h"
#include "common/ExecutablePath.h"
#include "common/Utf.h"
#include "staff/DocumentoEmpregado.h"
#include "staff/Instrucoes.h"
#include "staff/Texto.h"
#include "ui/StopRequest.h"

namespace quelvar::staff {
namespace {

constexpr std::u16string_view kExcluir = u"EXCLUIR";

void Prepara(db::Query& query, const Linhas& linhas) {
  query.Close();
  query.SQL.Clear();
  query.SQL.AddLines(linhas);
}

// The file name of the running program, for the history row's origin.
std::u16string NomeExecutavel() {
  const auto caminho = ExecutablePath();
  if (!caminho.empty()) return caminho.filename().u16string();
  return u"quelvar.exe";
}

}  // namespace

FilaEnvioRelogio::FilaEnvioRelogio(collect::TurnoRelogio& turno)
    : tbEnvioREP(turno.ConexaoBD()),
      tbDadosOperacao(turno.ConexaoBD()),
      tbGravaHstOperacao(turno.ConexaoBD()),
      qyExecSQL(turno.ConexaoBD()),
      turno_(turno) {}

bool FilaEnvioRelogio::NomesSeguros() {
  // The queue query names the table with the trimmed id, the final update
  // with the id as read: both must be plain identifiers.
  const std::u16string& vlidrep = turno_.vlidrep();
  if (collect::IdentificadorSeguro(turno_.BancoAFD()) && collect::IdentificadorSeguro(vlidrep)) {
    return true;
  }
  turno_.Gravalog(u"Colaboradores não enviados: nome de tabela inválido '" + turno_.BancoAFD() +
                  u".dbo.tbenviorep_" + vlidrep +
                  u"' (somente letras, dígitos e sublinhado são aceitos)");
  return false;
}

void FilaEnvioRelogio::EnviaPendentes() {
  if (!NomesSeguros()) return;
  const std::u16string idrep = Apara(turno_.vlidrep());

  Prepara(tbEnvioREP, TextoFilaEnvio(turno_.BancoAFD(), idrep));
  Prepara(tbGravaHstOperacao, TextoHistoricoOperacao(turno_.BancoAFD(), idrep));
  tbGravaHstOperacao.ParamInteger(u"idempresa", turno_.Row().idempresa);
  tbGravaHstOperacao.ParamText(u"origem", NomeExecutavel());

  try {
    tbEnvioREP.Open();
    if (tbEnvioREP.RecordCount() < 1) {
      turno_.Gravalog(u"Sem lista de colaboradores para enviar");
      return;
    }
    turno_.Gravalog(turno_.vlrep671 ? u"Iniciando envio dos colaboradores para relógio 671"
                                    : u"Iniciando envio dos colaboradores");
    turno_.AtualizaStatus(u"Envio funcionários");
    // A stop request ends the run between two employees; the rest stay
    // pending for the next pass.
    for (; !tbEnvioREP.Eof() && !ui::StopRequested(); tbEnvioREP.Next()) EnviaLinhaDaFila();
  } catch (const std::exception& e) {
    turno_.RegistraFalha(u"Falha ao preparar lista de colaboradores: " + MessageOf(e));
  }
}

void FilaEnvioRelogio::EnviaLinhaDaFila() {
  const collect::ClockRow& row = turno_.Row();
  const std::u16string pis_fila = tbEnvioREP.FieldByName(u"pis").AsString();
  const std::u16string operacao = tbEnvioREP.FieldByName(u"operacao").AsString();

  AbreDadosColaborador(pis_fila);
  if (tbDadosOperacao.Eof()) {
    // Sending it would put an employee without name or key on the clock in
    // every pass; the row waits until the application has the employee.
    turno_.Gravalog(u"Colaborador não enviado: PIS " + pis_fila + u" sem cadastro na empresa " +
                    ToU16(row.idempresa));
    return;
  }
  const std::u16string cpf = tbDadosOperacao.FieldByName(u"cpf").AsString();
  const std::u16string pis = tbDadosOperacao.FieldByName(u"pis").AsString();
  const std::u16string nome = tbDadosOperacao.FieldByName(u"nome").AsString();
  const Empregado empregado{
      .nome = nome,
      .matricula = tbDadosOperacao.FieldByName(u"idcracha").AsString(),
      // The 671 generation knows employees by CPF, the older one by PIS.
      .pis = collect::SomenteNumeros(turno_.vlrep671 ? cpf : pis),
      .verificadigital = tbDadosOperacao.FieldByName(u"usabiometria").AsString(),
      .operacao = operacao,
      .senha = tbDadosOperacao.FieldByName(u"senharep").AsString(),
  };
  if (const std::u16string_view campo = CampoQueAlteraDocumento(empregado); !campo.empty()) {
    turno_.Gravalog(u"Colaborador não enviado, fica pendente: PIS " + pis_fila +
                    u" com '<' ou '>' em " + std::u16string(campo));
    return;
  }
  turno_.Gravalog(u"Enviando " + (turno_.vlrep671 ? cpf : pis) + u" - " + nome);

  std::unique_ptr<clock::TfQuelVar> fQuelVar = turno_.NovaJanelaRelogio();
  fQuelVar->Show();
  turno_.App().ProcessMessages();
  fQuelVar->Memo1.Clear();
  fQuelVar->Memo1.Add(DocumentoEmpregado(empregado));

  if (fQuelVar->EnviaFuncionarios(row.ip, row.portaip, turno_.vlCPF(),
                                  std::u16string(clock::kChaveMestres), clock::kTempoEspera)) {
    if (fQuelVar->FuncionariosRecusados > 0) {
      // The list went out without this employee: recording it as delivered
      // would leave the application believing the clock holds him.
      ++turno_.Resultado().colaboradores_recusados;
      turno_.Gravalog(u"Colaborador recusado pelo relógio, fica pendente: PIS " + pis_fila);
    } else {
      RegistraEnvioColaborador(pis, operacao != kExcluir);
      ++turno_.Resultado().colaboradores_enviados;
    }
  } else {
    // The row stays pending and is sent again in a later pass. Without an
    // operator to dismiss a box, the text goes to the log instead.
    ++turno_.Resultado().colaboradores_recusados;
    const std::u16string falha = u"Falha: " + fQuelVar->Resultado;
    if (!turno_.App().MessageBox(falha)) turno_.Gravalog(falha);
  }
}

void FilaEnvioRelogio::AbreDadosColaborador(const std::u16string& Pis) {
  Prepara(tbDadosOperacao, TextoDadosColaborador());
  tbDadosOperacao.ParamInteger(u"pidempresa", turno_.Row().idempresa);
  tbDadosOperacao.ParamVarchar(u"ppis", Pis);
  tbDadosOperacao.Open();
}

void FilaEnvioRelogio::RegistraEnvioColaborador(const std::u16string& Pis, bool Autorizado) {
  const std::u16string& vlidrep = turno_.vlidrep();
  const std::int32_t idempresa = turno_.Row().idempresa;
  if (!collect::IdentificadorSeguro(turno_.BancoAFD()) || !collect::IdentificadorSeguro(vlidrep)) {
    throw std::invalid_argument("nome de tabela inválido para a fila de envio do relógio " +
                                Utf16ToUtf8(vlidrep));
  }

  if (Autorizado) {
    Prepara(qyExecSQL, TextoInsereColabRep());
    qyExecSQL.ParamInteger(u"idempresa", idempresa);
    qyExecSQL.ParamVarchar(u"idrep", vlidrep);
    qyExecSQL.ParamVarchar(u"pis", Pis);
    qyExecSQL.ParamText(u"autorizado", u"S");
    try {
      qyExecSQL.ExecSQL();
    } catch (const std::exception&) {
      // Already authorised (a change of an employee who is on the clock):
      // the queue flag below is what matters.
    }
  } else {
    Prepara(qyExecSQL, TextoExcluiColabRep());
    qyExecSQL.ParamInteger(u"pidempresa", idempresa);
    qyExecSQL.ParamVarchar(u"pidrep", vlidrep);
    qyExecSQL.ParamVarchar(u"ppis", Pis);
    qyExecSQL.ExecSQL();
  }

  Prepara(qyExecSQL, TextoConcluiEnvio(turno_.BancoAFD(), vlidrep));
  qyExecSQL.ParamText(u"pestanorep", Autorizado ? u"S" : u"N");
  qyExecSQL.ParamVarchar(u"ppis", Pis);
  qyExecSQL.ExecSQL();
}

void EnviaColaboradores(collect::TurnoRelogio& turno) {
  FilaEnvioRelogio(turno).EnviaPendentes();
}

}  // namespace quelvar::staff
