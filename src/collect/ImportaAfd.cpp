#include "collect/ImportaAfd.h"

#include <exception>
#include <string>

#include "common/Utf.h"
#include "external/database/Query.h"

namespace quelvar::collect {

void ImportaAfd(PassHost& host, std::u16string_view Linha) {
  const ClockRow& row = host.Turno().row;
  const std::u16string linha(Linha);

  db::Query qyInsereAFD(host.ConexaoBD());
  try {
    qyInsereAFD.Close();
    qyInsereAFD.SQL.Clear();
    qyInsereAFD.SQL.Add(u"insert into " + host.BancoAFD() + u".dbo.tbafd_" + row.idrep +
                        u" (nsr, tiporeg, conteudo, importado, datahorainclusao) values ");
    qyInsereAFD.SQL.Add(u"(:pnsr, :ptiporeg, :pconteudo, :pimportado, getdate()) ");
    qyInsereAFD.ParamText(u"pimportado", u"N");
    qyInsereAFD.ParamText(u"pnsr", linha.substr(0, 9));
    qyInsereAFD.ParamText(u"ptiporeg", linha.size() > 9 ? linha.substr(9, 1) : std::u16string());
    qyInsereAFD.ParamText(u"pconteudo", linha);
    qyInsereAFD.ExecSQL();
  } catch (const std::exception& e) {
    host.Gravalog(u"Falha ao inserir registro na tabela AFD: " + MessageOf(e));
  }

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
}

}  // namespace quelvar::collect
