#pragma once

#include <string>
#include <string_view>

#include "collect/InstrucoesAfd.h"
#include "external/database/SchemaUpgrade.h"

namespace quelvar::collect {

// The statement texts of the collection ledger, tbcoletapendente of the AFD
// database, line by line, in the server's dialect. `tabela` is the ledger's
// name as TabelaLivroColeta gives it.

// REQUIRES: banco_afd is a safe identifier.
std::u16string TabelaLivroColeta(std::u16string_view banco_afd);

// Every form the ledger has had, oldest first (see db::SchemaFamily). A new
// column is one more step at the end of this list.
db::SchemaFamily EsquemaLivroColeta(std::u16string_view banco_afd);

// The ledger as the first release made it.
Linhas TextoCriaLivroColeta(std::u16string_view tabela);
// Fails when the ledger is missing; no rows otherwise.
Linhas TextoProvaLivroColeta(std::u16string_view tabela);

// The clock's highest NSR as column maximo (0 for none); parameter idrep.
Linhas TextoMaiorNsrLivro(std::u16string_view tabela);
// Adds an entry unless the NSR has one; parameters idrep, nsr, motivo, linha.
Linhas TextoRegistraPendencia(std::u16string_view tabela);
// The entries to try again (nsr, motivo, linha, tentativas, perdido), by
// NSR; parameters idrep, maior.
Linhas TextoATentar(std::u16string_view tabela);
// Removes the entries from :nsr on; parameters idrep, nsr.
Linhas TextoDescartaAPartirDe(std::u16string_view tabela);
// Removes one entry; parameters idrep, nsr.
Linhas TextoResolvePendencia(std::u16string_view tabela);
// The tries counted so far for one entry; parameters idrep, nsr.
Linhas TextoLeTentativas(std::u16string_view tabela);
// One more try as the caller counted it, and whether that gives the entry up
// (TentativasEsgotadas decides); parameters tentativas, perdido, motivo,
// linha, idrep, nsr.
Linhas TextoContaTentativa(std::u16string_view tabela);
// The clock's counts as columns aguardando and perdidos; parameter idrep.
Linhas TextoContagemLivro(std::u16string_view tabela);

}  // namespace quelvar::collect
