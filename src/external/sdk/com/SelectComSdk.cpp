#include "external/sdk/com/SelectComSdk.h"

#include "external/sdk/com/ComRepSdk.h"

namespace quelvar::sdk::com {

std::optional<SdkSelection> SelectComSdk(std::u16string_view sdk_name,
                                         std::u16string_view prog_id) {
  if (sdk_name.size() != 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    const char16_t c = sdk_name[i] | 0x20;  // ASCII letters only: fold case
    if (c != u"com"[i]) return std::nullopt;
  }
  // The server is looked up at each creation, so a ProgID that is not
  // registered shows as "Exceção" per operation rather than here.
  return SdkSelection{
      std::make_unique<ComSdkFactory>(std::u16string(prog_id.empty() ? kProgIdPadrao : prog_id)),
      {}};
}

}  // namespace quelvar::sdk::com
