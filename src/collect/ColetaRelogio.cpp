#include "collect/ColetaRelogio.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "collect/IdentificadorSeguro.h"
#include "collect/ImportaAfd.h"
#include "collect/InstrucoesAfd.h"
#include "collect/LivroColeta.h"
#include "collect/Pendencias.h"
#include "collect/SomenteNumeros.h"
#include "common/Utf.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

// Centred over the main window on the outer sizes, halves truncated.
void Centraliza(ui::Window& janela, const ui::Window& principal) {
  janela.MoveTo(principal.Left() + principal.Width() / 2 - janela.Width() / 2,
                principal.Top() + principal.Height() / 2 - janela.Height() / 2);
}

// The first digit of the firmware version tells the generation: above 4 the
// clock identifies employees by CPF.
bool Geracao671(std::u16string_view versao_firmware) {
  const std::u16string digitos = SomenteNumeros(versao_firmware);
  return !digitos.empty() && digitos.front() > u'4';
}

// What the collection stored, for the line after "Coleta realizada!".
std::u16string ResumoColeta(const ResultadoTurno& resultado) {
  if (resultado.registros_gravados == 0) return u"Nenhum registro novo";
  std::u16string texto = ToU16(resultado.registros_gravados) + u" registro(s) gravado(s), NSR " +
                         ToU16(resultado.primeiro_nsr);
  if (resultado.maior_nsr != resultado.primeiro_nsr) texto += u" a " + ToU16(resultado.maior_nsr);
  return texto;
}

void Prepara(db::Query& query, const Linhas& linhas) {
  query.Close();
  query.SQL.Clear();
  query.SQL.AddLines(linhas);
}

// Asked only after the highest NSR could not be read, to tell a table not
// made yet from one whose rows cannot be read. A database that cannot be
// opened throws here, with its own reason.
bool TabelaAfdExiste(TurnoRelogio& turno) {
  db::Connection& conexao = turno.ConexaoBD();
  db::Query qySQL(conexao);
  Prepara(qySQL, TextoExisteTabelaAfd(conexao.Current().DbmsDescription(), turno.BancoAFD(),
                                      turno.Row().idrep));
  qySQL.Open();
  return qySQL.FieldByName(u"n").AsInteger() > 0;
}

void Executa(TurnoRelogio& turno, clock::TfQuelVar& janela) {
  const ClockRow& row = turno.Row();
  if (!IdentificaRelogio(turno, janela)) return;

  turno.Comunicando = true;
  turno.Resultado().identificado = true;
  turno.AtualizaStatus(u"Coleta");

  // A record a killed run handed over without its row is stored first, so
  // that the start below moves past it and it is not handed over again.
  turno.Entregas();
  const std::optional<std::int32_t> apos_gravados = PreparaTabelaAfd(turno);
  if (!apos_gravados) return;
  // Earlier passes' gaps first, so that a record the clock reads now is
  // stored in this pass; then on after the highest NSR stored or still in the
  // ledger. Taken after the tries: they store records, and drop entries of
  // NSRs the clock has not written yet, which must not hold the start past
  // the records it writes there later.
  LivroColeta livro(turno.ConexaoBD(), turno.BancoAFD(), row.idrep);
  livro.Garante();
  const std::int32_t resolvido = TentaPendencias(turno, janela, livro, *apos_gravados - 1);
  const std::int32_t proximo = std::max({*apos_gravados, resolvido + 1, livro.MaiorNsr() + 1});

  turno.Gravalog(u"Verificando novos registros...");
  const bool coletou =
      janela.ColetaNSR(row.ip, row.portaip, turno.vlCPF(), std::u16string(clock::kChaveMestres),
                       proximo, clock::kTempoEspera);
  turno.EsqueceEntregas();
  if (coletou) {
    turno.Resultado().coleta_concluida = true;
    turno.Gravalog(u"Coleta realizada!");
    turno.Gravalog(ResumoColeta(turno.Resultado()));
    turno.AtualizaStatus(u"");
  } else {
    turno.RegistraFalha(u"Falha ao coletar: " + janela.Resultado);
  }
}

}  // namespace

// A table whose highest NSR cannot be read (a row that is no number) is not
// created again, which would fail, and gets no guessed start, which would
// store records again.
std::optional<std::int32_t> PreparaTabelaAfd(TurnoRelogio& turno) {
  const std::u16string tabela = TabelaAfd(turno.BancoAFD(), turno.Row().idrep);
  const std::u16string nome = NomeTabelaAfd(turno.BancoAFD(), turno.Row().idrep);
  std::u16string falha;
  try {
    db::Query qySQL(turno.ConexaoBD());
    Prepara(qySQL, TextoMaiorNsr(tabela));
    qySQL.Open();
    const std::int64_t maximo = qySQL.FieldByName(u"maximo").AsInteger();
    // The highest stored record, the one the words name.
    turno.Gravalog(u"Último nsr coletado: " + ToU16(maximo));
    return static_cast<std::int32_t>(maximo + 1);
  } catch (const std::exception& e) {
    falha = MessageOf(e);
  }
  if (TabelaAfdExiste(turno)) {
    turno.RegistraFalha(u"Último nsr da tabela " + nome +
                        u" não pôde ser lido, coleta não realizada: " + falha);
    return std::nullopt;
  }
  turno.Gravalog(u"Criando tabela " + nome);
  db::Query qyExecSQL(turno.ConexaoBD());
  Prepara(qyExecSQL, TextoCriaTabelaAfd(tabela));
  qyExecSQL.ExecSQL();
  return 1;
}

bool IdentificaRelogio(TurnoRelogio& turno, clock::TfQuelVar& janela) {
  const ClockRow& row = turno.Row();
  if (!janela.SolicitaInformacaoRep(row.ip, row.portaip, turno.vlCPF(),
                                    std::u16string(clock::kChaveMestres), clock::kTempoEspera)) {
    turno.RegistraFalha(u"Falha ao obter número do coletor: " + janela.Resultado);
    return false;
  }
  const std::u16string serie = clock::LeTag(janela.Resultado, u"NumSerieRep");
  if (row.idrep != serie) {
    turno.RegistraFalha(u"Número do rep identificado é diferente do cadastrado: " + row.idrep +
                        u"/" + serie);
    return false;
  }
  // The clock is the registered one, but its id names tables: anything
  // beyond letters, digits and the underscore could change the statements.
  if (!IdentificadorSeguro(row.idrep)) {
    turno.RegistraFalha(
        u"Identificador do rep inválido para nome de tabela, coleta não realizada: " + row.idrep);
    return false;
  }
  turno.vlrep671 = Geracao671(clock::LeTag(janela.Resultado, u"VersaoFirmware"));
  return true;
}

void ExigeBancoAfdSeguro(const std::u16string& banco_afd) {
  if (!IdentificadorSeguro(banco_afd)) {
    throw PassoInterrompido(
        Utf16ToUtf8(u"Nome do banco AFD inválido, nenhuma coleta realizada: " + banco_afd));
  }
}

void ColetaRelogio(TurnoRelogio& turno) {
  ExigeBancoAfdSeguro(turno.BancoAFD());
  // Released on every path, the handler's too: nothing later uses it.
  std::unique_ptr<clock::TfQuelVar> janela;
  try {
    janela = turno.NovaJanelaRelogio();
    janela->Show();
    if (const ui::Window* principal = turno.JanelaPrincipal()) Centraliza(*janela, *principal);
    turno.App().ProcessMessages();
    Executa(turno, *janela);
  } catch (const std::exception& e) {
    turno.RegistraFalha(u"EXCEÇÃO: " + MessageOf(e));
  }
}

}  // namespace quelvar::collect
