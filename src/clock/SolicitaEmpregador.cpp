#include "clock/MontaDocumento.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {
namespace {

using sdk::RepSdk;

// The employer document. CPF comes from the general CPF reader, the one the
// employee and template queries use too.
constexpr Elemento kEmpregador[] = {
    {u"RazaoSocial", &RepSdk::LerRazaoSocial},
    {u"Local", &RepSdk::LerLocal},
    {u"CNPJ", &RepSdk::LerCNPJ},
    {u"CPF", &RepSdk::LerCPF},
    {u"CEI", &RepSdk::LerCEI},
};

}  // namespace

bool TfQuelVar::SolicitaEmpregador(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                   std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarDadosEmpregador();
    Resultado = MontaDocumento(rep, kEmpregador);
    return codigo;
  });
}

}  // namespace quelvar::clock
