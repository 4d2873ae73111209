#pragma once

#include <string>
#include <string_view>

#include "external/database/Connection.h"
#include "external/database/SchemaUpgrade.h"

namespace quelvar::collect {

// The version table of our own tables, tbversaoesquema of the AFD database,
// as statements write it. REQUIRES: banco_afd is a safe identifier.
std::u16string TabelaVersoesEsquema(std::u16string_view banco_afd);

// Brings one family of our own tables to its latest version, its version kept
// in the AFD database (see db::UpgradeSchema). Throws DatabaseError.
// REQUIRES: banco_afd is a safe identifier; outside a transaction.
db::SchemaUpgrade AtualizaEsquema(db::Connection& conexao, std::u16string_view banco_afd,
                                  const db::SchemaFamily& familia);

}  // namespace quelvar::collect
