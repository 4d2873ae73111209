#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaInformacaoRep(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                      std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarInformacoesRep();
    // The readers run whatever the code: a failed request still leaves the
    // document, which the code's word may then replace.
    const std::u16string versao = rep.LerVersaoFirmware();
    const std::u16string modelo = rep.LerModeloBiometrico();
    const std::u16string status = rep.LerStatusRep();
    const std::u16string serie = rep.LerNumSerieRep();
    Resultado = u"<VersaoFirmware>" + versao + u"</VersaoFirmware><ModeloBiometrico>" + modelo +
                u"</ModeloBiometrico><StatusRep>" + status + u"</StatusRep><NumSerieRep>" + serie +
                u"</NumSerieRep>";
    return codigo;
  });
}

}  // namespace quelvar::clock
