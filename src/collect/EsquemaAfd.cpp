/*
 * Places the schema version table in the AFD database and runs db::UpgradeSchema against it, so
 * each family of our tables keeps its version there.
 */
#include "collect/EsquemaAfd.h"

#include "collect/InstrucoesAfd.h"

namespace quelvar::collect {

std::u16string TabelaVersoesEsquema(std::u16string_view banco_afd) {
  return TabelaNoBancoAfd(banco_afd, u"tbversaoesquema");
}

db::SchemaUpgrade AtualizaEsquema(db::Connection& conexao, std::u16string_view banco_afd,
                                  const db::SchemaFamily& familia) {
  return db::UpgradeSchema(conexao, TabelaVersoesEsquema(banco_afd), familia);
}

}  // namespace quelvar::collect
