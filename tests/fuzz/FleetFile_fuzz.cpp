// The fleet file and its state file: a bad file is a FleetFileError and
// nothing else, and a state written by one run is what the next run reads.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "external/sdk/simulator/Fleet.h"
#include "external/sdk/simulator/FleetFile.h"
#include "external/sdk/simulator/SimulatedClock.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/TempFolder.h"

namespace {

using quelvar::sdk::simulator::Fleet;
using quelvar::sdk::simulator::FleetFileError;
using quelvar::sdk::simulator::ParseFleet;

std::shared_ptr<Fleet> Parse(const std::string& texto) {
  try {
    return ParseFleet(texto, quelvar::fuzz::TempFolder());
  } catch (const FleetFileError&) {
    return nullptr;
  }
}

// The file as the fuzzer wrote it, except that a state file, if named, is
// ours: a fuzzed path could name any file of the machine.
std::optional<std::string> Confinado(const std::string& texto) {
  nlohmann::json documento;
  try {
    documento = nlohmann::json::parse(texto);
  } catch (const nlohmann::json::exception&) {
    return texto;  // the reader's own refusal is fuzzed as it is
  }
  if (!documento.is_object()) return texto;
  if (documento.contains("estado")) documento["estado"] = "estado.json";
  // Huge generated histories only cost time; their bound has its own test.
  if (documento.contains("relogios") && documento["relogios"].is_array()) {
    for (const auto& relogio : documento["relogios"]) {
      if (!relogio.is_object() || !relogio.contains("registros")) continue;
      const auto& registros = relogio["registros"];
      if (registros.is_object() && registros.contains("quantidade") &&
          registros["quantidade"].is_number() && registros["quantidade"] > 2000) {
        return std::nullopt;
      }
    }
  }
  return documento.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = quelvar::fuzz::Parts(data, size, 2);
  const auto texto = Confinado(parts[0]);
  if (!texto) return 0;
  const auto estado = quelvar::fuzz::TempFolder() / "estado.json";
  std::filesystem::remove(estado);
  if (!parts[1].empty()) std::ofstream(estado, std::ios::binary) << parts[1];

  const auto primeira = Parse(*texto);
  if (!primeira) return 0;
  // The state the run keeps, read back by the next run, gives the same
  // employer, employees and templates.
  primeira->Changed();
  const auto segunda = Parse(*texto);
  FUZZ_REQUIRE(segunda != nullptr);
  const auto relogios = primeira->Clocks();
  FUZZ_REQUIRE(segunda->Clocks().size() == relogios.size());
  for (const auto& [onde, relogio] : relogios) {
    const auto outro = segunda->Find(onde.first, onde.second);
    FUZZ_REQUIRE(outro != nullptr);
    FUZZ_REQUIRE(outro->GetEmployer() == relogio->GetEmployer());
    FUZZ_REQUIRE(outro->Employees() == relogio->Employees());
    FUZZ_REQUIRE(outro->TemplateList() == relogio->TemplateList());
  }
  return 0;
}
