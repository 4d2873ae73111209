#include "clock/ConverteInteiro.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::EnviaEmpresa(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                             std::u16string ChaveAutentica, std::u16string NomeEmpresa,
                             std::u16string LocalTrabalho, std::u16string TipoEmpregador,
                             std::u16string Documento, std::u16string CEI,
                             std::int32_t /*TempoEspera*/) {
  // Employers without a CEI are stored by the clock with "0".
  if (CEI.empty()) CEI = std::u16string(u"0");
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [&](sdk::RepSdk& rep) {
    // The work place goes to the component first; a type that is not an
    // integer then ends the upload before the employer is set or sent.
    rep.DefinirLocal(LocalTrabalho);
    const std::int32_t tipo = ConverteInteiro(TipoEmpregador);
    rep.DefinirEmpregador(NomeEmpresa, Documento, CEI, tipo);
    return rep.EnviarEmpregador();
  });
}

}  // namespace quelvar::clock
