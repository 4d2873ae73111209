#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "external/sdk/simulator/Fleet.h"

namespace quelvar::sdk::simulator {

// A fleet file that cannot be read or does not describe a fleet; the message
// (UTF-8) says where and why.
class FleetFileError : public std::runtime_error {
 public:
  explicit FleetFileError(const std::string& message) : std::runtime_error(message) {}
};

// Builds a fleet from the JSON text of a fleet file (keys in
// docs/fleet-file.md). Unknown keys are errors, so a misspelt fault does not
// pass silently. A relative state file is taken from `folder`. Throws
// FleetFileError.
std::shared_ptr<Fleet> ParseFleet(std::string_view json_text,
                                  const std::filesystem::path& folder = {});

// Reads and parses the fleet file at `path`. Throws FleetFileError.
std::shared_ptr<Fleet> LoadFleet(const std::filesystem::path& path);

}  // namespace quelvar::sdk::simulator
