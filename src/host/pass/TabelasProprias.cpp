/*
 * Updates the schemas of the collection ledger and health tables in banco_afd, and of the
 * hand-over table when the connection does not commit databases together. A name
 * IdentificadorSeguro rejects skips all of it; an exception from any update is logged through
 * `log` and not rethrown.
 */
#include "host/pass/TabelasProprias.h"

#include <exception>
#include <string>

#include "collect/EsquemaAfd.h"
#include "collect/IdentificadorSeguro.h"
#include "collect/InstrucoesEntregas.h"
#include "collect/InstrucoesLivroColeta.h"
#include "common/Utf.h"
#include "health/HealthStatements.h"

namespace quelvar::host {

void AtualizaTabelasProprias(db::Connection& conexao, std::u16string_view banco_afd,
                             const std::function<void(std::u16string_view)>& log) {
  // An unsafe name is each turn's to report.
  if (!collect::IdentificadorSeguro(banco_afd)) return;
  try {
    collect::AtualizaEsquema(conexao, banco_afd, collect::EsquemaLivroColeta(banco_afd));
    collect::AtualizaEsquema(conexao, banco_afd, health::EsquemaSaude(banco_afd));
    if (!conexao.Current().CommitsDatabasesTogether()) {
      collect::AtualizaEsquema(conexao, banco_afd, collect::EsquemaEntregas());
    }
  } catch (const std::exception& e) {
    log(u"Falha ao atualizar as tabelas de controle: " + MessageOf(e));
  }
}

}  // namespace quelvar::host
