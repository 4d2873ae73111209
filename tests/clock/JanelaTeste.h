#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "clock/TfQuelVar.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"

namespace quelvar::clock {

// A clock window on mock components and virtual time, and the common
// arguments every operation takes.
class JanelaTeste : public ::testing::Test {
 protected:
  using Operacao = std::function<bool(TfQuelVar&)>;

  // The static overload takes the window explicitly, so it also serves windows other than janela.
  // The member overload below forwards janela.
  static bool Chama(TfQuelVar& janela,
                    bool (TfQuelVar::*operacao)(std::u16string, std::int32_t, std::u16string,
                                                std::u16string, std::int32_t)) {
    return (janela.*operacao)(u"10.0.0.5", 3000, u"12345678909", std::u16string(kChaveMestres),
                              kTempoEspera);
  }
  bool Chama(bool (TfQuelVar::*operacao)(std::u16string, std::int32_t, std::u16string,
                                         std::u16string, std::int32_t)) {
    return Chama(janela, operacao);
  }

  testing::FakeApplication app;
  testing::RecordingClockHost host;
  testing::MockSdkFactory factory;
  TfQuelVar janela{host, factory, app};
};

}  // namespace quelvar::clock
