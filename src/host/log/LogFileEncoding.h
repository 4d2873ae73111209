#pragma once

#include <string>
#include <string_view>

namespace quelvar::host {

// The bytes of one log-file line in the encoding readers of the log expect
// on this platform (UTF-8 on Linux).
std::string EncodeLogFileText(std::u16string_view text);

}  // namespace quelvar::host
