#pragma once

#include <optional>
#include <string_view>

#include "external/sdk/SdkSelection.h"

namespace quelvar::sdk::com {

// The selection for `sdk` = "com" (any case): the vendor's automation server
// by `prog_id`, or by the default ProgID when it is empty. Empty for any other
// name. Call on the user-interface thread: COM is initialised there.
std::optional<SdkSelection> SelectComSdk(std::u16string_view sdk_name, std::u16string_view prog_id);

}  // namespace quelvar::sdk::com
