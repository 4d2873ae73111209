#include "external/sdk/com/SelectComSdk.h"

#include "common/AsciiCase.h"
#include "external/sdk/com/ComRepSdk.h"

namespace quelvar::sdk::com {

std::optional<SdkSelection> SelectComSdk(std::u16string_view sdk_name,
                                         std::u16string_view prog_id) {
  if (!EqualsIgnoringAsciiCase(sdk_name, u"com")) return std::nullopt;
  // The server is looked up at each creation, so a ProgID that is not
  // registered shows as "Exceção" per operation rather than here.
  return SdkSelection{
      std::make_unique<ComSdkFactory>(std::u16string(prog_id.empty() ? kProgIdPadrao : prog_id)),
      {}};
}

}  // namespace quelvar::sdk::com
