#include "collect/ImportaAfd.h"

#include <exception>
#include <string>
#include <utility>

#include "collect/IdentificadorSeguro.h"
#include "collect/InstrucoesAfd.h"
#include "common/Utf.h"
#include "external/database/Query.h"

namespace quelvar::collect {
namespace {

constexpr size_t kTamanhoMinimo = 10;   // nine NSR digits and the record type
constexpr size_t kTamanhoMaximo = 500;  // what conteudo holds

void Prepara(db::Query& query, const Linhas& linhas) {
  query.Close();
  query.SQL.Clear();
  query.SQL.AddLines(linhas);
}

// After a refused insert: is the NSR there already (the line was fetched in an
// earlier run), or is the record missing from the table?
bool NsrJaGravado(TurnoRelogio& turno, const std::u16string& nsr) {
  try {
    return NsrGravado(turno, nsr);
  } catch (const std::exception& e) {
    turno.Gravalog(u"Falha ao consultar registro na tabela AFD: " + MessageOf(e));
    return false;
  }
}

// The insert, and on its refusal whether the NSR is stored already: Gravado,
// JaGravado or NaoGravado.
DestinoRegistro Insere(TurnoRelogio& turno, const std::u16string& tabela,
                       const std::u16string& linha) {
  const std::u16string nsr = linha.substr(0, 9);
  try {
    db::Query qyInsereAFD(turno.ConexaoBD());
    Prepara(qyInsereAFD, TextoInsereAfd(tabela));
    qyInsereAFD.ParamText(u"pimportado", u"N");
    qyInsereAFD.ParamVarchar(u"pnsr", nsr);
    qyInsereAFD.ParamText(u"ptiporeg", linha.substr(9, 1));
    qyInsereAFD.ParamText(u"pconteudo", linha);
    qyInsereAFD.ExecSQL();
    return DestinoRegistro::Gravado;
  } catch (const std::exception& e) {
    turno.Gravalog(u"Falha ao inserir registro na tabela AFD: " + MessageOf(e));
  }
  return NsrJaGravado(turno, nsr) ? DestinoRegistro::JaGravado : DestinoRegistro::NaoGravado;
}

// Whether the procedure ran; its failure is logged here.
bool Importa(TurnoRelogio& turno, const std::u16string& linha) {
  const ClockRow& row = turno.Row();
  try {
    db::Query qyExecspImportaAFD(turno.ConexaoBD());
    Prepara(qyExecspImportaAFD, TextoImportaAfd());
    qyExecspImportaAFD.ParamText(u"plinha", linha);
    qyExecspImportaAFD.ParamVarchar(u"prep", row.idrep);
    qyExecspImportaAFD.ParamInteger(u"pidempresa", row.idempresa);
    qyExecspImportaAFD.ParamInteger(u"pidunidade", row.idunidade);
    qyExecspImportaAFD.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    // The line stays stored: the application decides what to do with a line
    // its procedure refused, and asking the clock again would not change it.
    turno.Gravalog(u"Falha ao executar spimportaafd: " + MessageOf(e));
    return false;
  }
}

// A failing procedure may take the whole transaction with it: a ROLLBACK in
// its error handler, XACT_ABORT, a deadlock victim, a trigger's RAISE
// (ROLLBACK). Then the row inserted before it is gone as well, and whatever
// ran next would run outside any transaction. A row that is still there
// tells that the transaction survived; a doomed one (SQL Server) still
// shows it but refuses the COMMIT, which the caller handles.
bool TransacaoSobreviveu(TurnoRelogio& turno, const std::u16string& nsr) {
  try {
    return NsrGravado(turno, nsr);
  } catch (const std::exception& e) {
    turno.Gravalog(u"Falha ao consultar registro na tabela AFD: " + MessageOf(e));
    return false;
  }
}

// A malformed line may be of any length: the log gets its start and its size.
std::u16string Amostra(const std::u16string& linha) {
  constexpr size_t kAmostra = 100;
  if (linha.size() <= kAmostra) return linha + u" (" + ToU16(linha.size()) + u" caracteres)";
  return linha.substr(0, kAmostra) + u"... (" + ToU16(linha.size()) + u" caracteres)";
}

// The decision itself; every way out says what became of the line.
ResultadoRegistro Decide(TurnoRelogio& turno, const std::u16string& linha) {
  const std::u16string tabela = TabelaAfd(turno.BancoAFD(), turno.Row().idrep);
  const auto nao_gravado = [&linha](std::u16string aviso) {
    return ResultadoRegistro{DestinoRegistro::NaoGravado, linha, std::move(aviso)};
  };

  // The collection run checks both names before it asks for records; a
  // caller that did not must still not get them into a statement.
  if (!IdentificadorSeguro(turno.BancoAFD()) || !IdentificadorSeguro(turno.Row().idrep)) {
    return nao_gravado(u"Nome de tabela AFD inválido, registro não gravado: " +
                       NomeTabelaAfd(turno.BancoAFD(), turno.Row().idrep));
  }
  if (!LinhaAfdValida(linha)) {
    return {DestinoRegistro::Recusado, linha,
            u"Registro AFD com formato inválido, não gravado: " + Amostra(linha)};
  }

  // Stored and imported together: a process killed between the two would
  // otherwise leave a line stored that the next run, starting after it,
  // never imports. Where the DBMS commits the AFD database after the
  // application's, the hand-over mark closes the remaining gap (EntregasAfd):
  // a record handed over whose row a killed run did not commit is stored
  // when the clock's next turn prepares the mark.
  db::Connection& conexao = turno.ConexaoBD();
  const std::u16string nsr = linha.substr(0, 9);
  DestinoRegistro destino = DestinoRegistro::NaoGravado;
  try {
    EntregasAfd& entregas = turno.Entregas();
    conexao.StartTransaction();
    destino = Insere(turno, tabela, linha);
    // A line that is not stored is not imported either; it is asked for
    // again. Insere logged why.
    if (destino == DestinoRegistro::NaoGravado) {
      conexao.Rollback();
      return nao_gravado({});
    }
    // The procedure runs for a line stored before too: the application
    // decides whether a line it has seen needs importing again.
    if (!Importa(turno, linha) && destino == DestinoRegistro::Gravado &&
        !TransacaoSobreviveu(turno, nsr)) {
      conexao.Rollback();
      return nao_gravado(u"Transação desfeita pelo spimportaafd, registro não gravado: NSR " + nsr);
    }
    entregas.Marca(linha);
    conexao.Commit();
  } catch (const std::exception& e) {
    conexao.Rollback();
    return nao_gravado(u"Falha ao gravar registro na tabela AFD: " + MessageOf(e));
  }
  return {destino, linha, {}};
}

}  // namespace

// Only a line whose first nine characters are digits keeps max(nsr) as text
// equal to the greatest NSR, which the next run's starting point relies on.
bool LinhaAfdValida(std::u16string_view linha) {
  if (linha.size() < kTamanhoMinimo || linha.size() > kTamanhoMaximo) return false;
  for (size_t i = 0; i < 9; ++i) {
    if (linha[i] < u'0' || linha[i] > u'9') return false;
  }
  return true;
}

bool LinhaDoNsr(std::u16string_view linha, std::int32_t nsr) {
  return !LinhaAfdValida(linha) || linha.substr(0, 9) == Nsr9(nsr);
}

bool NsrGravado(TurnoRelogio& turno, std::u16string_view nsr) {
  db::Query consulta(turno.ConexaoBD());
  Prepara(consulta, TextoContaNsr(TabelaAfd(turno.BancoAFD(), turno.Row().idrep)));
  consulta.ParamVarchar(u"pnsr", std::u16string(nsr));
  consulta.Open();
  return consulta.FieldByName(u"quantos").AsInteger() > 0;
}

ResultadoRegistro ImportaAfd(TurnoRelogio& turno, std::u16string_view Linha) {
  ResultadoRegistro resultado = Decide(turno, std::u16string(Linha));
  turno.Anota(resultado);
  return resultado;
}

}  // namespace quelvar::collect
