#include "clock/Documentos.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaConfiguracoes(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                      std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarConfiguracoesRep();
    // The readers run whatever the code; the code's word may replace the
    // document afterwards, other failure codes leave it for the caller.
    Resultado = MontaDocumento(rep, kConfiguracoes);
    return codigo;
  });
}

}  // namespace quelvar::clock
