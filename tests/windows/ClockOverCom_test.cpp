#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "clock/LeTag.h"
#include "clock/TfQuelVar.h"
#include "common/Utf.h"
#include "common/WinApi.h"
#include "external/sdk/SdkSelection.h"
#include "support/FakeApplication.h"
#include "support/IdentificacaoRep.h"

namespace quelvar {
namespace {

using clock::kChaveMestres;
using clock::kTempoEspera;
using clock::TfQuelVar;

// The clock window on the COM adapter, reaching the simulator through our
// own in-process server registered under the vendor's ProgID: the same road
// a real installation takes, from CoCreateInstance to every IDispatch call.
class ClockOverCom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dll(exe);
    dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"quelvar_fakesdk_server.dll";
    server_ = LoadLibraryW(dll.c_str());
    ASSERT_NE(server_, nullptr) << "fake server DLL not found beside the tests";
    auto registra = reinterpret_cast<HRESULT(__stdcall*)()>(
        reinterpret_cast<void*>(GetProcAddress(server_, "DllRegisterServer")));
    ASSERT_NE(registra, nullptr);
    ASSERT_EQ(registra(), S_OK);
  }

  // Replaces the fleet the server's next components reach.
  static void Frota(const std::string& json) {
    using UseFleet = BOOL (*)(const char*, char*, unsigned);
    auto usa = reinterpret_cast<UseFleet>(
        reinterpret_cast<void*>(GetProcAddress(server_, "QuelvarFakeSdkUseFleet")));
    ASSERT_NE(usa, nullptr);
    char erro[512] = {};
    ASSERT_TRUE(usa(json.c_str(), erro, sizeof erro)) << erro;
  }

  static inline HMODULE server_ = nullptr;
  // The default ProgID: what an installation with the vendor's SDK uses.
  sdk::SdkSelection sdk_ = sdk::SelectSdk(u"com", {}, u"");
  testing::FakeApplication app_;
  testing::RecordingClockHost host_;
};

// The identification's table of the simulator's suite, over COM.
TEST_F(ClockOverCom, IdentifiesClocksAsTheSimulatorAnswers) {
  Frota(testing::kFrotaIdentificacao);
  testing::VerificaIdentificacao(*sdk_.factory, host_, app_);
}

TEST_F(ClockOverCom, CollectsEveryRecordAndReadsTheEmployeeList) {
  Frota(R"({"relogios": [{"endereco": "10.0.0.3", "porta": 3000, "numeroSerie": "S3",
    "versaoFirmware": "5.10",
    "funcionarios": [
      {"nome": "ANA SOUZA", "chave": "52998224725", "nomeExibicao": "ANA"},
      {"nome": "JOAO LIMA", "chave": "11144477735", "nomeExibicao": "JOAO",
       "cartaoProx": "77"}],
    "registros": {"quantidade": 4, "inicio": "2024-03-15T08:00"},
    "falhas": {"pollsTrabalhando": 2}}]})");

  TfQuelVar coleta(host_, *sdk_.factory, app_);
  EXPECT_TRUE(coleta.ColetaNSR(u"10.0.0.3", 3000, u"12345678909", std::u16string(kChaveMestres), 2,
                               kTempoEspera))
      << Utf16ToUtf8(coleta.Resultado);
  ASSERT_EQ(host_.lines.size(), 3u);  // NSR 2 to 4: what was asked for, nothing twice
  for (size_t i = 0; i < host_.lines.size(); ++i) {
    EXPECT_EQ(host_.lines[i].substr(0, 9), u"00000000" + ToU16(static_cast<long long>(i + 2)));
  }

  TfQuelVar lista(host_, *sdk_.factory, app_);
  ASSERT_TRUE(lista.SolicitaEmpregados(u"10.0.0.3", 3000, u"12345678909",
                                       std::u16string(kChaveMestres), kTempoEspera));
  ASSERT_EQ(lista.Memo1.Count(), 2u);
  EXPECT_EQ(clock::LeTag(lista.Memo1[1], u"Nome"), u"JOAO LIMA");
  EXPECT_EQ(clock::LeTag(lista.Memo1[1], u"CartaoProx"), u"77");
}

TEST_F(ClockOverCom, ServerThatCannotBeCreatedGivesExcecao) {
  Frota(R"({"componenteIndisponivel": true, "relogios": []})");
  TfQuelVar janela(host_, *sdk_.factory, app_);
  janela.Show();
  EXPECT_FALSE(janela.SolicitaInformacaoRep(u"10.0.0.1", 3000, u"12345678909",
                                            std::u16string(kChaveMestres), kTempoEspera));
  EXPECT_EQ(janela.Resultado, clock::kExcecao);
  EXPECT_TRUE(janela.Visible());
}

}  // namespace
}  // namespace quelvar
