#include "clock/Documentos.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {

bool TfQuelVar::SolicitaEmpregados(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                   std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](sdk::RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarListaFuncionarios();
    // Whatever the code, the records the component offers are still written:
    // a caller comparing lists sees what arrived, and the outcome says false.
    const std::int32_t quantidade = rep.LerQtdeFuncionarios();
    Resultado.clear();
    Memo1.Clear();
    for (std::int32_t posicao = 0; posicao < quantidade; ++posicao) {
      // A position that cannot be selected is left out; the others still come.
      if (rep.LerPosicaoFuncionario(posicao) != 0) continue;
      Memo1.Add(u"<empregado>" + MontaDocumento(rep, kEmpregado) + u"</empregado>");
    }
    return codigo;
  });
}

}  // namespace quelvar::clock
