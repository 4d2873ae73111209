/*
 * Turns the settings' SDK name into a factory for clock SDK objects, plus a UTF-8 reason when none
 * can be used. The name is compared ignoring ASCII case. On Windows the COM selection is tried
 * first, then the simulator, whose fleet is loaded here. Any other name becomes a factory that can
 * only fail with the reason.
 */
#include "external/sdk/SdkSelection.h"

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/sdk/simulator/FleetFile.h"
#ifdef _WIN32
#include "external/sdk/com/SelectComSdk.h"
#endif

namespace quelvar::sdk {
namespace {

// The same reason goes into the factory, which reports it on each creation, and into the
// selection, so it can be logged at start-up.
SdkSelection Unavailable(std::string problem) {
  return {std::make_unique<UnavailableSdkFactory>(problem), problem};
}

}  // namespace

std::string EditionDescription() {
#ifdef _WIN32
  return "Windows edition: clock SDKs com (the vendor's automation server, real clocks) and "
         "simulador (simulated clocks)";
#else
  return "Linux edition: clock SDK simulador only (simulated clocks); the SDK com, which "
         "reaches real clocks through the vendor's automation server, exists in the Windows "
         "edition alone";
#endif
}

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path& fleet_file,
                       [[maybe_unused]] std::u16string_view prog_id,
                       std::u16string_view settings_file) {
#ifdef _WIN32
  // Returns only when the name is "com"; any other name falls through to the simulator and
  // unknown-name checks below.
  if (auto com = com::SelectComSdk(sdk_name, prog_id)) return std::move(*com);
#else
  // The settings of a Windows machine moved here: say why, not just "unknown".
  if (EqualsIgnoringAsciiCase(sdk_name, u"com")) {
    return Unavailable(
        "o SDK com (o servidor de automação do fabricante) existe só na edição Windows; "
        "esta edição Linux tem apenas o simulador (sdk=simulador)");
  }
#endif
  if (EqualsIgnoringAsciiCase(sdk_name, u"simulador")) {
    if (fleet_file.empty()) {
      return Unavailable("simulador sem frota configurada (chave frota de " +
                         Utf16ToUtf8(settings_file) + ")");
    }
    try {
      // Loaded once: the clocks then live for the whole run.
      return {std::make_unique<simulator::SimulatorFactory>(simulator::LoadFleet(fleet_file)), {}};
    } catch (const simulator::FleetFileError& e) {
      // A fleet that cannot be read or parsed leaves the run without clocks rather than stopping
      // it; e.what() carries the loader's reason.
      return Unavailable(e.what());
    }
  }
  // The COM adapter registers here on Windows.
  return Unavailable(sdk_name.empty() ? "nenhum SDK configurado (chave sdk de " +
                                            Utf16ToUtf8(settings_file) + ")"
                                      : "SDK desconhecido: " + Utf16ToUtf8(sdk_name));
}

}  // namespace quelvar::sdk
