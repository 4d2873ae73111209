/*
 * Builds the statement texts of the employee synchronisation with a clock: the pending rows of its
 * send queue, one employee's details, a history row, granting or withdrawing the employee's
 * authorisation on the clock, and marking a queue row done. The two per-clock tables, queue and
 * history, are named by joining the clock id to a fixed prefix and placing the result in the AFD
 * database. The other statements use fixed tables and named parameters.
 */
#include "staff/Instrucoes.h"

#include "collect/InstrucoesAfd.h"

namespace quelvar::staff {
namespace {

// A clock's queue of employee changes.
std::u16string FilaEnvio(std::u16string_view banco_afd, std::u16string_view idrep) {
  // For clock 7 the queue is tbenviorep_7 in the given AFD database; how database and table are
  // joined is up to collect::TabelaNoBancoAfd.
  return collect::TabelaNoBancoAfd(banco_afd, u"tbenviorep_" + std::u16string(idrep));
}

}  // namespace

// The case is computed in an inner select because a column alias cannot be used in the WHERE of
// the same select; the outer select drops 'NADA'. A NULL flag is not 'S', so it counts as off:
// estanorep 'S' with all three flags NULL gives 'EXCLUIR'.
Linhas TextoFilaEnvio(std::u16string_view banco_afd, std::u16string_view idrep_aparado) {
  // estanorep 'N' means the employee is not on the clock yet; any other value,
  // none included, means it is. The flags say whether it belongs there.
  return {
      u"SELECT * FROM (",
      u"select",
      u"\tcase when (estanorep = 'N') then",
      u"\t\tcase when",
      u"\t\t\t(repcolaborador = 'S') or",
      u"\t\t\t(filtrorep = 'S') or",
      u"\t\t\t(gruporep = 'S') then 'INSERIR'",
      u"\t\telse",
      u"\t\t\t'NADA'",
      u"\t\tend",
      u"\telse",
      u"\t\tcase when",
      u"\t\t\t(repcolaborador = 'S') or",
      u"\t\t\t(filtrorep = 'S') or",
      u"\t\t\t(gruporep = 'S') then 'ALTERAR'",
      u"\t\telse",
      u"\t\t\t'EXCLUIR'",
      u"\t\tend",
      u"\tEND AS operacao,",
      u"\tpis,",
      u"\testanorep",
      u"from " + FilaEnvio(banco_afd, idrep_aparado),
      u"where enviar = 'S') envios",
      u"where operacao <> 'NADA'",
  };
}

Linhas TextoDadosColaborador() {
  return {
      u"select top 1",
      u"   tbcolaborador.cpf,",
      u"   tbcolaborador.pis,",
      u"   tbcolaborador.nome,",
      u"   tbcolaboradorbiometria.codigobiometria,",
      u"   tbcolaboradorbiometria.usadigital as usabiometria,",
      u"   tbcolaboradorbiometria.idcracha,",
      u"   tbcolaboradorbiometria.senharep",
      u"",
      u"from tbcolaborador",
      u"left join tbcolaboradorbiometria on",
      u"  tbcolaboradorbiometria.idempresa = tbcolaborador.idempresa and",
      u"  tbcolaboradorbiometria.pis = tbcolaborador.pis",
      u"left join tbcontrole on",
      u"\ttbcontrole.idempresa = tbcolaborador.idempresa and",
      u"\ttbcontrole.idunidade = tbcolaborador.idunidade and",
      u"\ttbcontrole.idcolaborador = tbcolaborador.idcolaborador",
      u"where tbcolaborador.idempresa = :pidempresa and tbcolaborador.pis = :ppis",
  };
}

Linhas TextoHistoricoOperacao(std::u16string_view banco_afd, std::u16string_view idrep_aparado) {
  return {
      u"INSERT INTO " +
          collect::TabelaNoBancoAfd(banco_afd, u"tbhstoperacao_" + std::u16string(idrep_aparado)) +
          u" (idempresa,pis,operacao,datahora,retorno,origem)VALUES",
      u"(:idempresa, :pis, :operacao, getdate(), :retorno, :origem)",
  };
}

Linhas TextoInsereColabRep() {
  return {
      u"insert into tbcolabrep (idempresa, idrep, pis, autorizado, datahora) values ",
      u"(:idempresa, :idrep, :pis, :autorizado, getdate())",
  };
}

Linhas TextoExcluiColabRep() {
  return {
      u"delete from tbcolabrep", u"where ",         u"   idempresa = :pidempresa and",
      u"   idrep = :pidrep and", u"   pis = :ppis",
  };
}

// Setting enviar to 'N' takes every queue row with that PIS out of what TextoFilaEnvio reads.
Linhas TextoConcluiEnvio(std::u16string_view banco_afd, std::u16string_view vlidrep) {
  // The PIS is bound, never spliced into the text: a stray quote in a stored
  // key must not change the statement.
  return {
      u"update " + FilaEnvio(banco_afd, vlidrep),
      u"set enviar = 'N', estanorep = :pestanorep where pis = :ppis",
  };
}

}  // namespace quelvar::staff
