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
inline constexpr auto kConfiguracoes = [] {
  std::array<Elemento, sdk::kConfiguration.size()> elementos{};
  for (size_t i = 0; i < elementos.size(); ++i) {
    elementos[i] = {sdk::kConfiguration[i].name, sdk::kConfiguration[i].reader};
  }
  return elementos;
}();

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
