#include "collect/ImportaAfd.h"

#include <exception>
#include <string>

#include "collect/IdentificadorSeguro.h"
#include "common/Utf.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

constexpr size_t kTamanhoMinimo = 10;   // nine NSR digits and the record type
constexpr size_t kTamanhoMaximo = 500;  // what conteudo holds

// Only a line whose first nine characters are digits keeps max(nsr) as text
// equal to the greatest NSR, which the next run's starting point relies on.
bool FormatoValido(std::u16string_view linha) {
  if (linha.size() < kTamanhoMinimo || linha.size() > kTamanhoMaximo) return false;
  for (size_t i = 0; i < 9; ++i) {
    if (linha[i] < u'0' || linha[i] > u'9') return false;
  }
  return true;
}

// After a refused insert: is the NSR there already (the line was fetched in an
// earlier run), or is the record missing from the table?
bool NsrJaGravado(PassHost& host, const std::u16string& tabela, const std::u16string& nsr) {
  try {
    db::Query qyConsultaNsr(host.ConexaoBD());
    qyConsultaNsr.SQL.Add(u"select count(*) as quantos from " + tabela + u" where nsr = :pnsr");
    qyConsultaNsr.ParamText(u"pnsr", nsr);
    qyConsultaNsr.Open();
    return qyConsultaNsr.FieldByName(u"quantos").AsInteger() > 0;
  } catch (const std::exception& e) {
    host.Gravalog(u"Falha ao consultar registro na tabela AFD: " + MessageOf(e));
    return false;
  }
}

}  // namespace

std::u16string TabelaAfd(const PassHost& host, std::u16string_view idrep) {
  return host.BancoAFD() + u".dbo.tbafd_" + std::u16string(idrep);
}

DestinoLinha ImportaAfd(PassHost& host, std::u16string_view Linha) {
  const ClockRow& row = host.Turno().row;
  const std::u16string linha(Linha);

  // The collection run checks both names before it asks for records; a
  // caller that did not must still not get them into a statement.
  if (!IdentificadorSeguro(host.BancoAFD()) || !IdentificadorSeguro(row.idrep)) {
    host.Gravalog(u"Nome de tabela AFD inválido, registro não gravado: " +
                  TabelaAfd(host, row.idrep));
    return DestinoLinha::NaoGravada;
  }
  if (!FormatoValido(linha)) {
    host.Gravalog(u"Registro AFD com formato inválido, não gravado: " + linha);
    return DestinoLinha::NaoGravada;
  }

  const std::u16string tabela = TabelaAfd(host, row.idrep);
  const std::u16string nsr = linha.substr(0, 9);
  DestinoLinha destino = DestinoLinha::Gravada;

  db::Query qyInsereAFD(host.ConexaoBD());
  try {
    qyInsereAFD.Close();
    qyInsereAFD.SQL.Clear();
    qyInsereAFD.SQL.Add(u"insert into " + tabela +
                        u" (nsr, tiporeg, conteudo, importado, datahorainclusao) values ");
    qyInsereAFD.SQL.Add(u"(:pnsr, :ptiporeg, :pconteudo, :pimportado, getdate()) ");
    qyInsereAFD.ParamText(u"pimportado", u"N");
    qyInsereAFD.ParamText(u"pnsr", nsr);
    qyInsereAFD.ParamText(u"ptiporeg", linha.substr(9, 1));
    qyInsereAFD.ParamText(u"pconteudo", linha);
    qyInsereAFD.ExecSQL();
  } catch (const std::exception& e) {
    host.Gravalog(u"Falha ao inserir registro na tabela AFD: " + MessageOf(e));
    destino = NsrJaGravado(host, tabela, nsr) ? DestinoLinha::JaGravada : DestinoLinha::NaoGravada;
  }

  // The procedure runs for a refused insert too: the application decides
  // whether a line it has seen before needs importing again.
  db::Query qyExecspImportaAFD(host.ConexaoBD());
  try {
    qyExecspImportaAFD.Close();
    qyExecspImportaAFD.SQL.Clear();
    qyExecspImportaAFD.SQL.Add(u"exec spImportaAfd :plinha, :prep, :pidempresa, :pidunidade");
    qyExecspImportaAFD.ParamText(u"plinha", linha);
    qyExecspImportaAFD.ParamText(u"prep", row.idrep);
    qyExecspImportaAFD.ParamInteger(u"pidempresa", row.idempresa);
    qyExecspImportaAFD.ParamInteger(u"pidunidade", row.idunidade);
    qyExecspImportaAFD.ExecSQL();
  } catch (const std::exception& e) {
    host.Gravalog(u"Falha ao executar spimportaafd: " + MessageOf(e));
  }
  return destino;
}

}  // namespace quelvar::collect
