#pragma once

#include <array>

#include "clock/MontaDocumento.h"

namespace quelvar::clock {

// The identification document, as the identification query writes it.
inline constexpr std::array<Elemento, 4> kIdentificacao = {{
    {u"VersaoFirmware", &sdk::RepSdk::LerVersaoFirmware},
    {u"ModeloBiometrico", &sdk::RepSdk::LerModeloBiometrico},
    {u"StatusRep", &sdk::RepSdk::LerStatusRep},
    {u"NumSerieRep", &sdk::RepSdk::LerNumSerieRep},
}};

// The settings document, in the order callers and stored documents expect.
inline constexpr std::array<Elemento, 33> kConfiguracoes = {{
    {u"InicioHorarioVerao", &sdk::RepSdk::LerInicioHorarioVerao},
    {u"FimHorarioVerao", &sdk::RepSdk::LerFimHorarioVerao},
    {u"FormatoCartaoBarras", &sdk::RepSdk::LerFormatoCartaoBarras},
    {u"NumDigitosFixos", &sdk::RepSdk::LerNumDigitosFixos},
    {u"FormatoCartaoProx", &sdk::RepSdk::LerFormatoCartaoProx},
    {u"SenhaComunicacao", &sdk::RepSdk::LerSenhaComunicacao},
    {u"SenhaBiometria", &sdk::RepSdk::LerSenhaBiometria},
    {u"SenhaPendrive", &sdk::RepSdk::LerSenhaPendrive},
    {u"GatewayRep", &sdk::RepSdk::LerGatewayRep},
    {u"MascaraRede", &sdk::RepSdk::LerMascaraRede},
    {u"Porta", &sdk::RepSdk::LerPorta},
    {u"PortaServidorRep", &sdk::RepSdk::LerPortaServidorRep},
    {u"RepIniciaConexao", &sdk::RepSdk::LerRepIniciaConexao},
    {u"TempoConexaoEspera", &sdk::RepSdk::LerTempoConexaoEspera},
    {u"IpServidor", &sdk::RepSdk::LerIpServidor},
    {u"IntervaloConexao", &sdk::RepSdk::LerIntervaloConexao},
    {u"HostHabilitado", &sdk::RepSdk::LerHostHabilitado},
    {u"DNS", &sdk::RepSdk::LerDNS},
    {u"HostDNS", &sdk::RepSdk::LerHostDNS},
    {u"CapturaAdaptativa", &sdk::RepSdk::LerCapturaAdaptativa},
    {u"FiltroDigitalLatente", &sdk::RepSdk::LerFiltroDigitalLatente},
    {u"NivelSegIdentificacao", &sdk::RepSdk::LerNivelSegIdentificacao},
    {u"TimeOutCaptura", &sdk::RepSdk::LerTimeOutCaptura},
    {u"NivelSegVerificacao", &sdk::RepSdk::LerNivelSegVerificacao},
    {u"NivelLFD", &sdk::RepSdk::LerNivelLFD},
    {u"NivelSegIdentificacaoLC", &sdk::RepSdk::LerNivelSegIdentificacaoLC},
    {u"TimeOutCapturaLC", &sdk::RepSdk::LerTimeOutCapturaLC},
    {u"DedoDuplicado", &sdk::RepSdk::LerDedoDuplicado},
    {u"NivelSegIdentificacaoLM", &sdk::RepSdk::LerNivelSegIdentificacaoLM},
    {u"NivelSegVerificacaoLM", &sdk::RepSdk::LerNivelSegVerificacaoLM},
    {u"TimeOutCapturaLM", &sdk::RepSdk::LerTimeOutCapturaLM},
    {u"DedoDuplicadoLM", &sdk::RepSdk::LerDedoDuplicadoLM},
    {u"NivelFFD", &sdk::RepSdk::LerNivelFFD},
}};

// The employer document. CPF comes from the general CPF reader, the one the
// employee and template queries use too.
inline constexpr std::array<Elemento, 5> kEmpregador = {{
    {u"RazaoSocial", &sdk::RepSdk::LerRazaoSocial},
    {u"Local", &sdk::RepSdk::LerLocal},
    {u"CNPJ", &sdk::RepSdk::LerCNPJ},
    {u"CPF", &sdk::RepSdk::LerCPF},
    {u"CEI", &sdk::RepSdk::LerCEI},
}};

// The fields of one employee as the clock holds them. The clock keys its
// employees by the identifier sent as `cpf`, so `Pis` comes from LerCPF.
inline constexpr std::array<Elemento, 8> kEmpregado = {{
    {u"Nome", &sdk::RepSdk::LerNome},
    {u"NomeExibicao", &sdk::RepSdk::LerNomeExibicao},
    {u"Pis", &sdk::RepSdk::LerCPF},
    {u"Senha", &sdk::RepSdk::LerSenha},
    {u"VerificarBiometria", &sdk::RepSdk::LerVerificarBiometria},
    {u"CartaoBarras", &sdk::RepSdk::LerCartaoBarras},
    {u"CartaoProx", &sdk::RepSdk::LerCartaoProx},
    {u"Teclado", &sdk::RepSdk::LerTeclado},
}};

}  // namespace quelvar::clock
