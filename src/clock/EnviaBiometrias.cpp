#include <algorithm>
#include <chrono>

#include "clock/Biometrias.h"
#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::EnviaBiometrias(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    rep.InicializarListaBio();
    std::u16string resto = Memo1.Text();
    // Records are taken one by one from the front: each ends with the closing
    // tag in lower case, as the template queries write it, and the line break
    // after it.
    for (size_t fim = resto.find(kFimDigital); fim != std::u16string::npos;
         fim = resto.find(kFimDigital)) {
      const std::u16string digital = LeTag(resto, u"digital");
      const size_t seguinte = fim + kFimDigital.size() + 2;
      resto.erase(0, std::min(seguinte, resto.size()));

      const std::u16string dig1 = LeTag(digital, u"dig1");
      const std::u16string dig2 = LeTag(digital, u"dig2");
      const std::u16string pis = LeTag(digital, u"pis");
      if (!dig1.empty() && !dig2.empty()) {
        rep.IncluirFuncionarioListaBioDuasDigitais(pis, dig1, dig2);
      } else if (!dig1.empty()) {
        rep.IncluirFuncionarioListaBio(pis, dig1);
      } else {
        rep.IncluirFuncionarioListaBio(pis, dig2);
      }
      app_.ProcessMessages();
      app_.Time().Sleep(std::chrono::milliseconds(1));
    }
    return rep.EnviarListaBioFuncionarios();
  });
}

}  // namespace quelvar::clock
