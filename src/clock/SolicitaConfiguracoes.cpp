#include "clock/MontaDocumento.h"
#include "clock/TfQuelVar.h"

namespace quelvar::clock {
namespace {

using sdk::RepSdk;

// The settings document, in the order callers and stored documents expect.
constexpr Elemento kConfiguracoes[] = {
    {u"InicioHorarioVerao", &RepSdk::LerInicioHorarioVerao},
    {u"FimHorarioVerao", &RepSdk::LerFimHorarioVerao},
    {u"FormatoCartaoBarras", &RepSdk::LerFormatoCartaoBarras},
    {u"NumDigitosFixos", &RepSdk::LerNumDigitosFixos},
    {u"FormatoCartaoProx", &RepSdk::LerFormatoCartaoProx},
    {u"SenhaComunicacao", &RepSdk::LerSenhaComunicacao},
    {u"SenhaBiometria", &RepSdk::LerSenhaBiometria},
    {u"SenhaPendrive", &RepSdk::LerSenhaPendrive},
    {u"GatewayRep", &RepSdk::LerGatewayRep},
    {u"MascaraRede", &RepSdk::LerMascaraRede},
    {u"Porta", &RepSdk::LerPorta},
    {u"PortaServidorRep", &RepSdk::LerPortaServidorRep},
    {u"RepIniciaConexao", &RepSdk::LerRepIniciaConexao},
    {u"TempoConexaoEspera", &RepSdk::LerTempoConexaoEspera},
    {u"IpServidor", &RepSdk::LerIpServidor},
    {u"IntervaloConexao", &RepSdk::LerIntervaloConexao},
    {u"HostHabilitado", &RepSdk::LerHostHabilitado},
    {u"DNS", &RepSdk::LerDNS},
    {u"HostDNS", &RepSdk::LerHostDNS},
    {u"CapturaAdaptativa", &RepSdk::LerCapturaAdaptativa},
    {u"FiltroDigitalLatente", &RepSdk::LerFiltroDigitalLatente},
    {u"NivelSegIdentificacao", &RepSdk::LerNivelSegIdentificacao},
    {u"TimeOutCaptura", &RepSdk::LerTimeOutCaptura},
    {u"NivelSegVerificacao", &RepSdk::LerNivelSegVerificacao},
    {u"NivelLFD", &RepSdk::LerNivelLFD},
    {u"NivelSegIdentificacaoLC", &RepSdk::LerNivelSegIdentificacaoLC},
    {u"TimeOutCapturaLC", &RepSdk::LerTimeOutCapturaLC},
    {u"DedoDuplicado", &RepSdk::LerDedoDuplicado},
    {u"NivelSegIdentificacaoLM", &RepSdk::LerNivelSegIdentificacaoLM},
    {u"NivelSegVerificacaoLM", &RepSdk::LerNivelSegVerificacaoLM},
    {u"TimeOutCapturaLM", &RepSdk::LerTimeOutCapturaLM},
    {u"DedoDuplicadoLM", &RepSdk::LerDedoDuplicadoLM},
    {u"NivelFFD", &RepSdk::LerNivelFFD},
};

}  // namespace

bool TfQuelVar::SolicitaConfiguracoes(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                                      std::u16string ChaveAutentica, std::int32_t /*TempoEspera*/) {
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [this](RepSdk& rep) {
    const std::int32_t codigo = rep.SolicitarConfiguracoesRep();
    // The readers run whatever the code; the code's word may replace the
    // document afterwards, other failure codes leave it for the caller.
    Resultado = MontaDocumento(rep, kConfiguracoes);
    return codigo;
  });
}

}  // namespace quelvar::clock
