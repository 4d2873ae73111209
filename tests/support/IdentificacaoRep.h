#pragma once

// The identification request's cases, run over every SDK backend: the
// simulator reached directly (tests/clock) and through the COM adapter and an
// automation server (tests/windows). One table, so both backends are held
// to the same answers.

#include <gtest/gtest.h>

#include <string>

#include "clock/ClockHost.h"
#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "external/sdk/RepSdk.h"
#include "ui/Application.h"

namespace quelvar::testing {

// A fleet file: one clock that answers, one that never does.
inline constexpr char kFrotaIdentificacao[] = R"({"relogios": [
  {"endereco": "10.0.0.1", "porta": 3000, "numeroSerie": "00014003750012345",
   "versaoFirmware": "5.02", "modeloBiometrico": "FP<1>"},
  {"endereco": "10.0.0.2", "porta": 3000, "numeroSerie": "S2", "versaoFirmware": "4.11",
   "falhas": {"semResposta": 3}}]})";

// What reaches Resultado and whether the window shows, for the clock that
// answers, the silent one, an address without a clock, and a refused CPF.
// `factory` must reach the clocks of kFrotaIdentificacao.
inline void VerificaIdentificacao(sdk::RepSdkFactory& factory, clock::ClockHost& host,
                                  ui::Application& app) {
  struct Case {
    const char16_t* ip;
    const char16_t* cpf;
    bool resultado;
    std::u16string texto;
    bool visivel;
  };
  const Case cases[] = {
      {u"10.0.0.1", u"12345678909", true,
       u"<VersaoFirmware>5.02</VersaoFirmware><ModeloBiometrico>FP<1></ModeloBiometrico>"
       u"<StatusRep>Em operação</StatusRep><NumSerieRep>00014003750012345</NumSerieRep>",
       true},
      {u"10.0.0.2", u"12345678909", false, u"Repouso", true},
      {u"10.0.0.9", u"12345678909", false, u"Timeout", true},
      {u"10.0.0.1", u"12345678900", false, u"Informe um CPF válido!", false},
  };
  for (const auto& c : cases) {
    clock::TfQuelVar janela(host, factory, app);
    janela.Show();
    EXPECT_EQ(janela.SolicitaInformacaoRep(c.ip, 3000, c.cpf, std::u16string(clock::kChaveMestres),
                                           clock::kTempoEspera),
              c.resultado)
        << Utf16ToUtf8(c.ip);
    EXPECT_EQ(janela.Resultado, c.texto) << Utf16ToUtf8(c.ip);
    EXPECT_EQ(janela.Visible(), c.visivel) << Utf16ToUtf8(c.ip);
  }
}

}  // namespace quelvar::testing
