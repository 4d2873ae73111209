#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "external/sdk/RepSdk.h"

namespace quelvar::testing {

// A scripted SDK component, for the exact call sequences of the clock
// window's operations. Behaviour tests use the clock simulator instead.
class MockRepSdk : public sdk::RepSdk {
 public:
  MOCK_METHOD(std::int32_t, DefinirPortaComunicacao, (std::int32_t), (override));
  MOCK_METHOD(std::int32_t, DefinirParametrosComunicacao,
              (const std::u16string&, const std::u16string&, const std::u16string&, std::int32_t),
              (override));
  MOCK_METHOD(std::int32_t, DefinirLocal, (const std::u16string&), (override));
  MOCK_METHOD(std::int32_t, DefinirEmpregador,
              (const std::u16string&, const std::u16string&, const std::u16string&, std::int32_t),
              (override));
  MOCK_METHOD(void, InicializarListaFuncionarios, (), (override));
  MOCK_METHOD(std::int32_t, IncluirFuncionariosLista,
              (const std::u16string&, const std::u16string&, const std::u16string&,
               const std::u16string&, const std::u16string&, const std::u16string&,
               const std::u16string&, bool, bool),
              (override));
  MOCK_METHOD(std::int32_t, IncluirCpfFuncionarioListaExclusao, (const std::u16string&),
              (override));
  MOCK_METHOD(void, InicializarListaBio, (), (override));
  MOCK_METHOD(std::int32_t, IncluirCpfFuncionarioListaBio, (const std::u16string&), (override));
  MOCK_METHOD(std::int32_t, IncluirFuncionarioListaBio,
              (const std::u16string&, const std::u16string&), (override));
  MOCK_METHOD(std::int32_t, IncluirFuncionarioListaBioDuasDigitais,
              (const std::u16string&, const std::u16string&, const std::u16string&), (override));
  MOCK_METHOD(std::int32_t, SolicitarRegistroNsr, (std::int32_t), (override));
  MOCK_METHOD(std::int32_t, LerPosicaoFuncionario, (std::int32_t), (override));
  MOCK_METHOD(std::int32_t, LerPosicaoListaBio, (std::int32_t), (override));

#define QUELVAR_MOCK_INTEGER_CALL(name) MOCK_METHOD(std::int32_t, name, (), (override));
  QUELVAR_SDK_INTEGER_CALLS(QUELVAR_MOCK_INTEGER_CALL)
#undef QUELVAR_MOCK_INTEGER_CALL

#define QUELVAR_MOCK_TEXT_READER(name) MOCK_METHOD(std::u16string, name, (), (override));
  QUELVAR_SDK_TEXT_READERS(QUELVAR_MOCK_TEXT_READER)
#undef QUELVAR_MOCK_TEXT_READER
};

// Hands out prepared mock components in order, one per creation; creating
// more than were prepared, or any when told to fail, throws SdkError.
class MockSdkFactory : public sdk::RepSdkFactory {
 public:
  // The next component to hand out; configure it before the operation runs.
  ::testing::NiceMock<MockRepSdk>& Prepare() {
    prepared_.push_back(std::make_unique<::testing::NiceMock<MockRepSdk>>());
    return *prepared_.back();
  }
  std::unique_ptr<sdk::RepSdk> Create() override {
    ++created_;
    if (fail_ || next_ >= prepared_.size()) throw sdk::SdkError("componente não pôde ser criado");
    return std::move(prepared_[next_++]);
  }
  void FailCreation() { fail_ = true; }
  int Created() const { return created_; }

 private:
  std::vector<std::unique_ptr<::testing::NiceMock<MockRepSdk>>> prepared_;
  size_t next_ = 0;
  int created_ = 0;
  bool fail_ = false;
};

}  // namespace quelvar::testing
