#include "external/sdk/SdkSelection.h"

#include "common/Utf.h"

namespace quelvar::sdk {

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path&,
                       std::u16string_view) {
  // Only the names this build knows are accepted; the simulator and the COM
  // adapter register here as they are built.
  std::string problem = sdk_name.empty() ? "nenhum SDK configurado (chave sdk de SISTEMA.INI)"
                                         : "SDK desconhecido: " + Utf16ToUtf8(sdk_name);
  return {std::make_unique<UnavailableSdkFactory>(problem), problem};
}

}  // namespace quelvar::sdk
