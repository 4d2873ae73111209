// The template file: a file read is a list of sound records that, written
// and read again, is the same list; a bad file is one clear error.
#include <fstream>
#include <stdexcept>

#include "TemplateFile.h"
#include "clock/RegistroDigital.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvar;
  const std::string arquivo = (fuzz::TempFolder() / "digitais.txt").string();
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::vector<std::u16string> registros;
  try {
    registros = app::ReadTemplateFile(arquivo);
  } catch (const std::runtime_error&) {
    return 0;
  }
  for (const auto& registro : registros) {
    FUZZ_REQUIRE(clock::ProblemaRegistroDigital(registro).empty());
  }
  const std::string copia = (fuzz::TempFolder() / "copia.txt").string();
  app::WriteTemplateFile(copia, registros);
  FUZZ_REQUIRE(app::ReadTemplateFile(copia) == registros);
  return 0;
}
