#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvar::collect {

// The statement texts of a clock's turn (collection and status), line by
// line, in the server's dialect. Names that go into the text must have passed
// IdentificadorSeguro before they reach here.
using Linhas = std::vector<std::u16string>;

// The three-part name of a table of the AFD database as statements write it,
// bracketed: a database name or a clock id may start with a digit.
std::u16string TabelaNoBancoAfd(std::u16string_view banco_afd, std::u16string_view tabela);

// A clock's AFD table as statements write it (see TabelaNoBancoAfd).
std::u16string TabelaAfd(std::u16string_view banco_afd, std::u16string_view idrep);

// The same table as the activity log names it, without brackets.
std::u16string NomeTabelaAfd(std::u16string_view banco_afd, std::u16string_view idrep);

// The highest stored NSR as column maximo (0 for an empty table).
Linhas TextoMaiorNsr(std::u16string_view tabela);

// How many tables the AFD database has with the name of the clock's AFD
// table, as column n. The catalogue differs per DBMS (`dbms` as
// Session::DbmsDescription names it).
Linhas TextoExisteTabelaAfd(std::u16string_view dbms, std::u16string_view banco_afd,
                            std::u16string_view idrep);

// The clock's AFD table, created on its first collection.
Linhas TextoCriaTabelaAfd(std::u16string_view tabela);

// One record line; parameters pnsr, ptiporeg, pconteudo, pimportado.
Linhas TextoInsereAfd(std::u16string_view tabela);

// How many rows hold an NSR, as column quantos; parameter pnsr.
Linhas TextoContaNsr(std::u16string_view tabela);

// The application's import of one line; parameters plinha, prep (text),
// pidempresa, pidunidade (integer).
Linhas TextoImportaAfd();

// The clock's status text and its time; parameters pstatus, pidrep.
Linhas TextoAtualizaStatus();

}  // namespace quelvar::collect
