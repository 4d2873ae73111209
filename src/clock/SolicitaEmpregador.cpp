/*
 * Reads the employer's data from a clock inside the shared Executa frame and leaves it in
 * Resultado as an employer document.
 */
#include "clock/Documentos.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaEmpregador(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                   std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarDadosEmpregador();
    // This is built whatever the code is; a code from 1 to 4 then replaces it with that code's
    // word.
    Resultado = MontaDocumento(rep, kEmpregador);
    return codigo;
  });
}

}  // namespace quelvar::clock
