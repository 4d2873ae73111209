#include "external/sdk/SdkSelection.h"

#include "common/Utf.h"
#include "external/sdk/simulator/FleetFile.h"

namespace quelvar::sdk {
namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

SdkSelection Unavailable(std::string problem) {
  return {std::make_unique<UnavailableSdkFactory>(problem), problem};
}

}  // namespace

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path& fleet_file,
                       std::u16string_view) {
  if (SameName(sdk_name, u"simulador")) {
    if (fleet_file.empty()) {
      return Unavailable("simulador sem frota configurada (chave frota de SISTEMA.INI)");
    }
    try {
      // Loaded once: the clocks then live for the whole run.
      return {std::make_unique<simulator::SimulatorFactory>(simulator::LoadFleet(fleet_file)), {}};
    } catch (const simulator::FleetFileError& e) {
      return Unavailable(e.what());
    }
  }
  // The COM adapter registers here on Windows.
  return Unavailable(sdk_name.empty() ? "nenhum SDK configurado (chave sdk de SISTEMA.INI)"
                                      : "SDK desconhecido: " + Utf16ToUtf8(sdk_name));
}

}  // namespace quelvar::sdk
