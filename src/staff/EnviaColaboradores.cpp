#include "staff/EnviaColaboradores.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "collect/IdentificadorSeguro.h"
#include "collect/SomenteNumeros.h"
#include "common/Utf.h"
#include "staff/DocumentoEmpregado.h"
#include "staff/Instrucoes.h"
#include "staff/Texto.h"

namespace quelvar::staff {
namespace {

constexpr std::u16string_view kExcluir = u"EXCLUIR";

void Prepara(db::Query& query, const Linhas& linhas) {
  query.Close();
  query.SQL.Clear();
  for (const auto& linha : linhas) query.SQL.Add(linha);
}

// The file name of the running program, for the history row's origin.
std::u16string NomeExecutavel() {
  std::error_code erro;
  const auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (!erro) return Utf8ToUtf16(caminho.filename().string());
  return u"quelvar.exe";
}

}  // namespace

EnvioColaboradores::EnvioColaboradores(collect::PassHost& host)
    : tbEnvioREP(host.ConexaoBD()),
      tbDadosOperacao(host.ConexaoBD()),
      tbGravaHstOperacao(host.ConexaoBD()),
      qyExecSQL(host.ConexaoBD()),
      host_(host) {}

bool EnvioColaboradores::NomesSeguros() {
  // The queue query names the table with the trimmed id, the final update
  // with the id as read: both must be plain identifiers.
  const std::u16string& vlidrep = host_.Turno().vlidrep;
  if (collect::IdentificadorSeguro(host_.BancoAFD()) && collect::IdentificadorSeguro(vlidrep)) {
    return true;
  }
  host_.Gravalog(u"Colaboradores não enviados: nome de tabela inválido '" + host_.BancoAFD() +
                 u".dbo.tbenviorep_" + vlidrep +
                 u"' (somente letras, dígitos e sublinhado são aceitos)");
  return false;
}

void EnvioColaboradores::EnviaColaboradores() {
  if (!NomesSeguros()) return;
  const collect::ClockTurn& turno = host_.Turno();
  const std::u16string idrep = Apara(turno.vlidrep);

  Prepara(tbEnvioREP, TextoFilaEnvio(host_.BancoAFD(), idrep));
  Prepara(tbGravaHstOperacao, TextoHistoricoOperacao(host_.BancoAFD(), idrep));
  tbGravaHstOperacao.ParamInteger(u"idempresa", turno.row.idempresa);
  tbGravaHstOperacao.ParamText(u"origem", NomeExecutavel());

  try {
    tbEnvioREP.Open();
    if (tbEnvioREP.RecordCount() < 1) {
      host_.Gravalog(u"Sem lista de colaboradores para enviar");
      return;
    }
    host_.Gravalog(turno.vlrep671 ? u"Iniciando envio dos colaboradores para relógio 671"
                                  : u"Iniciando envio dos colaboradores");
    host_.AtualizaStatus(u"Envio funcionários");
    for (; !tbEnvioREP.Eof(); tbEnvioREP.Next()) EnviaLinhaDaFila();
  } catch (const std::exception& e) {
    host_.Gravalog(u"Falha ao preparar lista de colaboradores: " + MessageOf(e));
  }
}

void EnvioColaboradores::EnviaLinhaDaFila() {
  const collect::ClockTurn& turno = host_.Turno();
  const std::u16string pis_fila = tbEnvioREP.FieldByName(u"pis").AsString();
  const std::u16string operacao = tbEnvioREP.FieldByName(u"operacao").AsString();

  AbreDadosColaborador(pis_fila);
  if (tbDadosOperacao.Eof()) {
    // Sending it would put an employee without name or key on the clock in
    // every pass; the row waits until the application has the employee.
    host_.Gravalog(u"Colaborador não enviado: PIS " + pis_fila + u" sem cadastro na empresa " +
                   ToU16(turno.row.idempresa));
    return;
  }
  const std::u16string cpf = tbDadosOperacao.FieldByName(u"cpf").AsString();
  const std::u16string pis = tbDadosOperacao.FieldByName(u"pis").AsString();
  const std::u16string nome = tbDadosOperacao.FieldByName(u"nome").AsString();
  const Empregado empregado{
      .nome = nome,
      .matricula = tbDadosOperacao.FieldByName(u"idcracha").AsString(),
      // The 671 generation knows employees by CPF, the older one by PIS.
      .pis = collect::SomenteNumeros(turno.vlrep671 ? cpf : pis),
      .verificadigital = tbDadosOperacao.FieldByName(u"usabiometria").AsString(),
      .operacao = operacao,
      .senha = tbDadosOperacao.FieldByName(u"senharep").AsString(),
  };
  if (const std::u16string_view campo = CampoQueAlteraDocumento(empregado); !campo.empty()) {
    host_.Gravalog(u"Colaborador não enviado, fica pendente: PIS " + pis_fila +
                   u" com '<' ou '>' em " + std::u16string(campo));
    return;
  }
  host_.Gravalog(u"Enviando " + (turno.vlrep671 ? cpf : pis) + u" - " + nome);

  std::unique_ptr<clock::TfQuelVar> fQuelVar = host_.NovaJanelaRelogio();
  fQuelVar->Show();
  host_.App().ProcessMessages();
  fQuelVar->Memo1.Clear();
  fQuelVar->Memo1.Add(DocumentoEmpregado(empregado));

  if (fQuelVar->EnviaFuncionarios(turno.row.ip, turno.row.portaip, host_.vlCPF(),
                                  std::u16string(clock::kChaveMestres), clock::kTempoEspera)) {
    if (fQuelVar->FuncionariosRecusados > 0) {
      // The list went out without this employee: recording it as delivered
      // would leave the application believing the clock holds him.
      host_.Gravalog(u"Colaborador recusado pelo relógio, fica pendente: PIS " + pis_fila);
    } else {
      RegistraEnvioColaborador(pis, operacao != kExcluir);
    }
  } else {
    // The row stays pending and is sent again in a later pass. Without an
    // operator to dismiss a box, the text goes to the log instead.
    const std::u16string falha = u"Falha: " + fQuelVar->Resultado;
    if (!host_.App().MessageBox(falha)) host_.Gravalog(falha);
  }
}

void EnvioColaboradores::AbreDadosColaborador(const std::u16string& Pis) {
  Prepara(tbDadosOperacao, TextoDadosColaborador());
  tbDadosOperacao.ParamInteger(u"pidempresa", host_.Turno().row.idempresa);
  tbDadosOperacao.ParamText(u"ppis", Pis);
  tbDadosOperacao.Open();
}

void EnvioColaboradores::RegistraEnvioColaborador(const std::u16string& Pis, bool Autorizado) {
  const collect::ClockTurn& turno = host_.Turno();
  if (!collect::IdentificadorSeguro(host_.BancoAFD()) ||
      !collect::IdentificadorSeguro(turno.vlidrep)) {
    throw std::invalid_argument("nome de tabela inválido para a fila de envio do relógio " +
                                Utf16ToUtf8(turno.vlidrep));
  }

  if (Autorizado) {
    Prepara(qyExecSQL, TextoInsereColabRep());
    qyExecSQL.ParamInteger(u"idempresa", turno.row.idempresa);
    qyExecSQL.ParamText(u"idrep", turno.vlidrep);
    qyExecSQL.ParamText(u"pis", Pis);
    qyExecSQL.ParamText(u"autorizado", u"S");
    try {
      qyExecSQL.ExecSQL();
    } catch (const std::exception&) {
      // Already authorised (a change of an employee who is on the clock):
      // the queue flag below is what matters.
    }
  } else {
    Prepara(qyExecSQL, TextoExcluiColabRep());
    qyExecSQL.ParamInteger(u"pidempresa", turno.row.idempresa);
    qyExecSQL.ParamText(u"pidrep", turno.vlidrep);
    qyExecSQL.ParamText(u"ppis", Pis);
    qyExecSQL.ExecSQL();
  }

  Prepara(qyExecSQL, TextoConcluiEnvio(host_.BancoAFD(), turno.vlidrep));
  qyExecSQL.ParamText(u"pestanorep", Autorizado ? u"S" : u"N");
  qyExecSQL.ParamText(u"ppis", Pis);
  qyExecSQL.ExecSQL();
}

void EnviaColaboradores(collect::PassHost& host) {
  EnvioColaboradores(host).EnviaColaboradores();
}

}  // namespace quelvar::staff
