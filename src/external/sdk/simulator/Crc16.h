#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvar::sdk::simulator {

// The two CRC-16 variants seen on record lines: the one the regulation names
// (KERMIT: poly 0x1021 reflected, init 0) and the one physical clocks write
// (MODBUS: poly 0x8005 reflected, init 0xFFFF).
enum class CrcVariant { kKermit, kModbus };

// CRC over the text as ISO-8859-1 bytes; a code unit beyond Latin-1 counts as
// '?', the byte an ISO-8859-1 file would hold for it.
std::uint16_t Crc16(std::u16string_view text, CrcVariant variant);

// The CRC as the four upper-case hex digits a record line ends with.
std::u16string CrcHex(std::u16string_view text, CrcVariant variant);

}  // namespace quelvar::sdk::simulator
