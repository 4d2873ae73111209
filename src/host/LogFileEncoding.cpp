/*
 * Turns activity-log text from UTF-16 into the UTF-8 bytes the daily file holds.
 */
#include "host/LogFileEncoding.h"

#include "common/Utf.h"

namespace quelvar::host {

std::string EncodeLogFileText(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

}  // namespace quelvar::host
