/*
 * Checks the RepSdk that WrapDispatch builds over an IDispatch, using servers that either forward
 * to a gmock RepSdk or answer with odd VARIANT kinds. The fixture's server hands each call to the
 * mock, so the expectations see exactly what the adapter marshalled and the adapter returns
 * exactly what came back. That lets texts, extreme integers and flag pairs be checked round trip.
 * Server exceptions, wrong result or argument kinds, missing methods and unregistered ProgIDs all
 * surface as SdkError. The closing group checks how SelectSdk names the automation server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "clock/TfQuelVar.h"
#include "external/sdk/SdkSelection.h"
#include "external/sdk/com/ComRepSdk.h"
#include "external/sdk/com/Dispatch.h"
#include "fakesdk/SdkDispatch.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar {
namespace {

using ::testing::_;
using ::testing::HasSubstr;
using ::testing::NiceMock;
using ::testing::Return;

// The adapter over a strict automation object that forwards to a mock: what
// the mock receives is what the adapter marshalled.
class ComAdapterTest : public ::testing::Test {
 protected:
  ComAdapterTest() {
    // The test keeps a raw pointer to the mock for setting expectations, while the server takes
    // ownership of it.
    auto owned = std::make_unique<NiceMock<testing::MockRepSdk>>();
    mock_ = owned.get();
    server_ = fakesdk::NewSdkDispatch(std::move(owned));
    adapter_ = sdk::com::WrapDispatch(server_);
  }
  // The adapter is dropped first, so its reference to the server is gone before the fixture
  // releases its own.
  ~ComAdapterTest() override {
    adapter_.reset();
    server_->Release();
  }

  NiceMock<testing::MockRepSdk>* mock_;
  IDispatch* server_;
  std::unique_ptr<sdk::RepSdk> adapter_;
};

TEST_F(ComAdapterTest, TextsIntegersAndFlagsArriveUnchanged) {
  // Accents, a character outside the BMP (a surrogate pair), markup, empty.
  const std::u16string nome = u"Jo\u00e3o \U0001F600 <x>";
  EXPECT_CALL(*mock_, DefinirParametrosComunicacao(std::u16string(u"52998224725"),
                                                   std::u16string(u"10.0.0.7"),
                                                   std::u16string(u"**CHAVEMESTRES**"), 0))
      .WillOnce(Return(6));
  // The flags true/false here and false/true below let the two calls be told apart by their flag
  // pair alone.
  EXPECT_CALL(*mock_, IncluirFuncionariosLista(nome, std::u16string(u"1"), std::u16string(), _, _,
                                               _, _, true, false))
      .WillOnce(Return(0));
  EXPECT_CALL(*mock_, IncluirFuncionariosLista(_, _, _, _, _, _, _, false, true))
      .WillOnce(Return(-2147483647 - 1));
  EXPECT_CALL(*mock_, SolicitarRegistroNsr(2147483647)).WillOnce(Return(4));
  EXPECT_CALL(*mock_, LerNumSerieRep()).WillOnce(Return(nome));
  EXPECT_CALL(*mock_, LerTemplate()).WillOnce(Return(std::u16string()));
  EXPECT_CALL(*mock_, InicializarListaBio());

  EXPECT_EQ(
      adapter_->DefinirParametrosComunicacao(u"52998224725", u"10.0.0.7", u"**CHAVEMESTRES**", 0),
      6);
  EXPECT_EQ(adapter_->IncluirFuncionariosLista(nome, u"1", u"", u"", u"", u"", u"", true, false),
            0);
  EXPECT_EQ(adapter_->IncluirFuncionariosLista(u"", u"", u"", u"", u"", u"", u"", false, true),
            -2147483647 - 1);
  EXPECT_EQ(adapter_->SolicitarRegistroNsr(2147483647), 4);
  EXPECT_EQ(adapter_->LerNumSerieRep(), nome);
  EXPECT_EQ(adapter_->LerTemplate(), u"");
  adapter_->InicializarListaBio();
}

TEST_F(ComAdapterTest, ServerFailureBecomesSdkErrorWithItsText) {
  EXPECT_CALL(*mock_, SolicitarInformacoesRep())
      .WillOnce(::testing::Throw(sdk::SdkError("porta serial ocupada")));
  try {
    adapter_->SolicitarInformacoesRep();
    FAIL() << "no SdkError";
  } catch (const sdk::SdkError& e) {
    EXPECT_THAT(e.what(), HasSubstr("SolicitarInformacoesRep"));
    EXPECT_THAT(e.what(), HasSubstr("porta serial ocupada"));
  }
}

TEST_F(ComAdapterTest, ReleasesItsReferenceWhenDestroyed) {
  // Release returns the count left, so an AddRef/Release pair reads the current count without
  // changing it; once the adapter is gone, that count must be one lower.
  server_->AddRef();
  const ULONG with_adapter = server_->Release();
  adapter_.reset();
  server_->AddRef();
  EXPECT_EQ(server_->Release(), with_adapter - 1);
}

// A server whose methods answer with the wrong kinds, or are missing.
IDispatch* OddServer() {
  struct Odd : fakesdk::DispatchObject {
    Odd() {
      Add(u"SolicitarInformacoesRep", 0,
          [](const fakesdk::Arguments&, VARIANT* r) { fakesdk::SetText(r, u"0"); });
      Add(u"LerNumSerieRep", 0,
          [](const fakesdk::Arguments&, VARIANT* r) { fakesdk::SetInteger(r, 7); });
      Add(u"LerStatusColeta", 0, [](const fakesdk::Arguments&, VARIANT* r) {
        r->vt = VT_I2;  // a narrower integer is still a number
        r->iVal = -3;
      });
      // The value 0x80000000 is 2147483648, one above the largest 32-bit signed value, and the
      // case below expects an SdkError mentioning 32 bits rather than a wrapped negative.
      Add(u"LerQtdeFuncionarios", 0, [](const fakesdk::Arguments&, VARIANT* r) {
        r->vt = VT_UI4;
        r->ulVal = 0x80000000u;  // does not fit 32 signed bits
      });
      Add(u"DefinirPortaComunicacao", 1,
          [](const fakesdk::Arguments& a, VARIANT* r) { fakesdk::SetText(r, a.Text(0)); });
    }
  };
  return new Odd;
}

TEST(ComAdapterKinds, WrongKindsAndMissingMethodsAreSdkErrors) {
  IDispatch* server = OddServer();
  auto adapter = sdk::com::WrapDispatch(server);
  // The adapter holds its own reference, so dropping this one leaves the object alive for the
  // calls below.
  server->Release();

  EXPECT_EQ(adapter->LerStatusColeta(), -3);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"text where a number is due", [&] { adapter->SolicitarInformacoesRep(); }, "número"},
      {"number where a text is due", [&] { adapter->LerNumSerieRep(); }, "texto"},
      {"number out of range", [&] { adapter->LerQtdeFuncionarios(); }, "32 bits"},
      {"argument of the wrong kind", [&] { adapter->DefinirPortaComunicacao(1); }, "argumento 1"},
      {"method the server lacks", [&] { adapter->EnviarEmpregador(); }, "EnviarEmpregador"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no SdkError";
    } catch (const sdk::SdkError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

TEST(ComSdkFactory, UnregisteredServerMakesTheOperationAnException) {
  sdk::com::ComSdkFactory factory(u"Quelvar.NaoRegistrado.1");
  // A ProgID with no registration makes Create throw; the window then reports kExcecao from
  // SolicitaInformacaoRep and stays visible.
  EXPECT_THROW(factory.Create(), sdk::SdkError);

  testing::RecordingClockHost host;
  testing::FakeApplication app;
  clock::TfQuelVar window(host, factory, app);
  window.Show();
  EXPECT_FALSE(window.SolicitaInformacaoRep(u"10.0.0.1", 3000, u"52998224725",
                                            std::u16string(clock::kChaveMestres), 5000));
  EXPECT_EQ(window.Resultado, clock::kExcecao);
  EXPECT_TRUE(window.Visible());
}

}  // namespace
}  // namespace quelvar

namespace quelvar {
namespace {

TEST(SelectSdk, ComNamesTheAutomationServer) {
  for (std::u16string_view name : {u"com", u"COM", u"Com"}) {
    // The SDK name matches regardless of case, and the given ProgID is the one Create looks up, as
    // its error text shows.
    auto selection = sdk::SelectSdk(name, {}, u"Quelvar.NaoRegistrado.1");
    EXPECT_TRUE(selection.problem.empty());
    ASSERT_NE(selection.factory, nullptr);
    try {
      selection.factory->Create();
      ADD_FAILURE() << "an unregistered server was created";
    } catch (const sdk::SdkError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("Quelvar.NaoRegistrado.1"));
    }
  }
  // Without a ProgID the vendor's default one is asked for.
  try {
    sdk::SelectSdk(u"com", {}, u"").factory->Create();
    ADD_FAILURE() << "the default server is not registered here";
  } catch (const sdk::SdkError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("SDK_Lumar_Rep.LumarRepPlus_V5"));
  }
  // A name that only starts with com is not accepted, so problem is filled.
  EXPECT_FALSE(sdk::SelectSdk(u"coma", {}, u"").problem.empty());
}

}  // namespace
}  // namespace quelvar
