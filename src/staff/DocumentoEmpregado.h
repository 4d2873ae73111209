#pragma once

#include <string>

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
std::u16string DocumentoEmpregado(const Empregado& empregado);

}  // namespace quelvar::staff
