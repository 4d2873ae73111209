#include "external/sdk/SdkSelection.h"

#include "common/Utf.h"
#ifdef _WIN32
#include "external/sdk/com/SelectComSdk.h"
#endif

namespace quelvar::sdk {

SdkSelection SelectSdk(std::u16string_view sdk_name, const std::filesystem::path&,
                       [[maybe_unused]] std::u16string_view prog_id) {
#ifdef _WIN32
  if (auto com = com::SelectComSdk(sdk_name, prog_id)) return std::move(*com);
#endif
  // Only the names this build knows are accepted; the simulator and the COM
  // adapter register here as they are built.
  std::string problem = sdk_name.empty() ? "nenhum SDK configurado (chave sdk de SISTEMA.INI)"
                                         : "SDK desconhecido: " + Utf16ToUtf8(sdk_name);
  return {std::make_unique<UnavailableSdkFactory>(problem), problem};
}

}  // namespace quelvar::sdk
