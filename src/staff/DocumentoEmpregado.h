#pragma once

#include <string>
#include <string_view>

namespace quelvar::staff {

// One employee as it travels to the clock window. Values are carried as
// stored; the clock window shapes name and password itself.
struct Empregado {
  std::u16string nome;
  std::u16string matricula;        // badge number, also the proximity card
  std::u16string pis;              // digits of the key the clock knows the employee by
  std::u16string verificadigital;  // fingerprint check flag as stored
  std::u16string operacao;         // "INSERIR", "ALTERAR" or "EXCLUIR"
  std::u16string senha;
};

// The one-line tagged document of an employee, as the clock window's
// employee transmission reads it. Values go in unescaped.
// REQUIRES: CampoQueAlteraDocumento(empregado) is empty.
std::u16string DocumentoEmpregado(const Empregado& empregado);

// The name of the first value that holds '<' or '>', or empty when there is
// none. The document has no escaping and its reader takes the first element
// of each name, so such a value could change what the clock is told (another
// key, another operation): an employee with one is not sent at all.
std::u16string_view CampoQueAlteraDocumento(const Empregado& empregado);

}  // namespace quelvar::staff
