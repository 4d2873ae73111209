#include "collect/ColetaRelogio.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "collect/IdentificadorSeguro.h"
#include "collect/ImportaAfd.h"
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

// The next NSR to ask for: one after the highest stored. The table is created
// when the query fails, whatever the reason: on a first collection it is
// simply not there yet.
std::int32_t ProximoNsr(PassHost& host, const std::u16string& tabela) {
  try {
    db::Query qySQL(host.ConexaoBD());
    qySQL.Close();
    qySQL.SQL.Clear();
    qySQL.SQL.Add(u"select coalesce(max(nsr),0) as maximo from " + tabela);
    qySQL.Open();
    const std::int64_t maximo = qySQL.FieldByName(u"maximo").AsInteger();
    // The highest stored record, the one the words name.
    host.Gravalog(u"Último nsr coletado: " + ToU16(maximo));
    return static_cast<std::int32_t>(maximo + 1);
  } catch (const std::exception&) {
  }
  host.Gravalog(u"Criando tabela " + tabela);
  db::Query qyExecSQL(host.ConexaoBD());
  qyExecSQL.Close();
  qyExecSQL.SQL.Clear();
  qyExecSQL.SQL.Add(u"CREATE TABLE " + tabela + u"(");
  qyExecSQL.SQL.Add(u"  nsr varchar(9) NOT NULL,");
  qyExecSQL.SQL.Add(u"  tiporeg varchar(1) NOT NULL,");
  qyExecSQL.SQL.Add(u"  conteudo varchar(500) NOT NULL,");
  qyExecSQL.SQL.Add(u"  importado char(1) NOT NULL,");
  qyExecSQL.SQL.Add(u"  datahorainclusao datetime,");
  qyExecSQL.SQL.Add(u"PRIMARY KEY (nsr))");
  qyExecSQL.ExecSQL();
  return 1;
}

void Executa(PassHost& host, clock::TfQuelVar& janela) {
  ClockTurn& turno = host.Turno();
  const ClockRow& row = turno.row;

  if (!janela.SolicitaInformacaoRep(row.ip, row.portaip, host.vlCPF(),
                                    std::u16string(clock::kChaveMestres), clock::kTempoEspera)) {
    host.Gravalog(u"Falha ao obter número do coletor: " + janela.Resultado);
    return;
  }
  const std::u16string serie = clock::LeTag(janela.Resultado, u"NumSerieRep");
  if (row.idrep != serie) {
    host.Gravalog(u"Número do rep identificado é diferente do cadastrado: " + row.idrep + u"/" +
                  serie);
    return;
  }
  // The clock is the registered one, but its id names tables: anything
  // beyond letters, digits and the underscore could change the statements.
  if (!IdentificadorSeguro(row.idrep)) {
    host.Gravalog(u"Identificador do rep inválido para nome de tabela, coleta não realizada: " +
                  row.idrep);
    return;
  }
  turno.vlrep671 = Geracao671(clock::LeTag(janela.Resultado, u"VersaoFirmware"));

  turno.Comunicando = true;
  host.AtualizaStatus(u"Coleta");

  const std::int32_t proximo = ProximoNsr(host, TabelaAfd(host, row.idrep));

  host.Gravalog(u"Verificando novos registros...");
  if (janela.ColetaNSR(row.ip, row.portaip, host.vlCPF(), std::u16string(clock::kChaveMestres),
                       proximo, clock::kTempoEspera)) {
    host.Gravalog(u"Coleta realizada!");
    host.AtualizaStatus(u"");
  } else {
    host.Gravalog(u"Falha ao coletar: " + janela.Resultado);
  }
}

}  // namespace

void ColetaRelogio(PassHost& host) {
  if (!IdentificadorSeguro(host.BancoAFD())) {
    throw PassoInterrompido(
        Utf16ToUtf8(u"Nome do banco AFD inválido, nenhuma coleta realizada: " + host.BancoAFD()));
  }
  // Released on every path, the handler's too: nothing later uses it.
  std::unique_ptr<clock::TfQuelVar> janela;
  try {
    janela = host.NovaJanelaRelogio();
    janela->Show();
    Centraliza(*janela, host.JanelaPrincipal());
    host.App().ProcessMessages();
    Executa(host, *janela);
  } catch (const std::exception& e) {
    host.Gravalog(u"EXCEÇÃO: " + MessageOf(e));
  }
}

}  // namespace quelvar::collect
