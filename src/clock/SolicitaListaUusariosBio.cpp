#include "clock/Biometrias.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaListaUusariosBio(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                         std::u16string ChaveAutentica,
                                         std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    rep.InicializarListaBio();
    const std::int32_t codigo = rep.SolicitarListaBioFuncionarios();
    Memo1.Clear();
    if (codigo != 0) {
      // An empty list is not an answer: a refused request must not read as a
      // clock without templates. Codes 1 to 4 still get their word.
      Resultado = kFalhaListaBio;
      return codigo;
    }
    const std::int32_t quantidade = rep.LerQtdeListaBio();
    for (std::int32_t posicao = 0; posicao < quantidade; ++posicao) {
      rep.LerPosicaoListaBio(posicao);
      Memo1.Add(u"<pis>" + rep.LerCPF() + u"</pis>");
    }
    return 0;
  });
}

}  // namespace quelvar::clock
