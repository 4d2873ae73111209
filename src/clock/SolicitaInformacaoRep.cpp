#include "clock/Documentos.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaInformacaoRep(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                      std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarInformacoesRep();
    // The readers run whatever the code: a failed request still leaves the
    // document, which the code's word may then replace.
    Resultado = MontaDocumento(rep, kIdentificacao);
    return codigo;
  });
}

}  // namespace quelvar::clock
