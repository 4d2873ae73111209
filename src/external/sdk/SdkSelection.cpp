#include "external/sdk/SdkSelection.h"

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/sdk/simulator/FleetFile.h"
#ifdef _WIN32
#include "external/sdk/com/SelectComSdk.h"
#endif

namespace quelvar::sdk {
namespace {

SdkSelection Unavailable(std::string problem) {
  return {std::make_unique<UnavailableSdkFactory>(problem), problem};
}

}  // namespace

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path& fleet_file,
                       [[maybe_unused]] std::u16string_view prog_id) {
#ifdef _WIN32
  if (auto com = com::SelectComSdk(sdk_name, prog_id)) return std::move(*com);
#endif
  if (EqualsIgnoringAsciiCase(sdk_name, u"simulador")) {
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
