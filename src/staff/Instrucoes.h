#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvar::staff {

// The statement texts of the employee synchronisation, line by line, in the
// server's dialect. Names that go into the text (the AFD database, the clock
// id) must have passed collect::IdentificadorSeguro before they reach here.
using Linhas = std::vector<std::u16string>;

// Pending rows of a clock's queue with the operation each one asks for:
// columns operacao ("INSERIR", "ALTERAR", "EXCLUIR"), pis, estanorep.
Linhas TextoFilaEnvio(std::u16string_view banco_afd, std::u16string_view idrep_aparado);

// One employee's details; parameters pidempresa (integer) and ppis (text).
Linhas TextoDadosColaborador();

// History row per employee; parameters idempresa, pis, operacao, retorno, origem.
Linhas TextoHistoricoOperacao(std::u16string_view banco_afd, std::u16string_view idrep_aparado);

// Authorisation of an employee on a clock; parameters idempresa, idrep, pis, autorizado.
Linhas TextoInsereColabRep();

// Withdrawal of that authorisation; parameters pidempresa, pidrep, ppis.
Linhas TextoExcluiColabRep();

// Marks a queue row done; parameters pestanorep and ppis (both text).
Linhas TextoConcluiEnvio(std::u16string_view banco_afd, std::u16string_view vlidrep);

}  // namespace quelvar::staff
