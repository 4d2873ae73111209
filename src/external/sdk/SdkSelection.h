#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "external/sdk/RepSdk.h"

namespace quelvar::sdk {

// The SDK a run uses, from the settings: `sdk` names it ("simulador", and on
// Windows "com"); for the simulator, `fleet_file` is the fleet to load. An
// unknown or empty name, or a fleet that cannot be loaded, gives a factory
// whose every creation fails with the reason, so each clock operation ends
// with "Exceção" and the reason can be logged once at start-up. The reason
// of a missing key names `settings_file`, the file that lacked it.
struct SdkSelection {
  std::unique_ptr<RepSdkFactory> factory;
  std::string problem;  // empty when the SDK is usable; UTF-8
};

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path& fleet_file,
                       std::u16string_view prog_id,
                       std::u16string_view settings_file = u"SISTEMA.INI");

// What this edition is, for `--version` (in English, as the help): its name
// and the clock SDKs it has, one line. The Linux edition reaches simulated
// clocks only; the vendor's automation server exists on Windows alone.
std::string EditionDescription();

}  // namespace quelvar::sdk
