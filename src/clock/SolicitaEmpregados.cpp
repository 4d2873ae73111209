#include "clock/MontaDocumento.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {
namespace {

using sdk::RepSdk;

// The fields of one employee as the clock holds them. The clock keys its
// employees by the identifier sent as `cpf`, so `Pis` comes from LerCPF.
constexpr Elemento kEmpregado[] = {
    {u"Nome", &RepSdk::LerNome},
    {u"NomeExibicao", &RepSdk::LerNomeExibicao},
    {u"Pis", &RepSdk::LerCPF},
    {u"Senha", &RepSdk::LerSenha},
    {u"VerificarBiometria", &RepSdk::LerVerificarBiometria},
    {u"CartaoBarras", &RepSdk::LerCartaoBarras},
    {u"CartaoProx", &RepSdk::LerCartaoProx},
    {u"Teclado", &RepSdk::LerTeclado},
};

}  // namespace

bool TfQuelVar::SolicitaEmpregados(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                   std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](RepSdk& rep) {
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
