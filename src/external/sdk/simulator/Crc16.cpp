/*
 * Computes a reflected CRC-16 bit by bit over a text taken as Latin-1 bytes, in the KERMIT or
 * MODBUS setup. CrcHex renders that value as the four hex digits a record line ends with.
 */
#include "external/sdk/simulator/Crc16.h"

namespace quelvar::sdk::simulator {

std::uint16_t Crc16(std::u16string_view text, CrcVariant variant) {
  // Both variants are reflected, so one right-shifting loop serves them.
  const std::uint16_t poly = variant == CrcVariant::kKermit ? 0x8408 : 0xA001;
  std::uint16_t crc = variant == CrcVariant::kKermit ? 0x0000 : 0xFFFF;
  for (char16_t unit : text) {
    const std::uint8_t byte = unit <= 0xFF ? static_cast<std::uint8_t>(unit) : '?';
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      // Least significant bit first: when the low bit is set, the shifted value folds in the
      // reflected polynomial.
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ poly)
                      : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

std::u16string CrcHex(std::u16string_view text, CrcVariant variant) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const std::uint16_t crc = Crc16(text, variant);
  // Most significant nibble first and always zero-padded, so 0x0A2F gives "0A2F".
  return {kHex[(crc >> 12) & 0xF], kHex[(crc >> 8) & 0xF], kHex[(crc >> 4) & 0xF], kHex[crc & 0xF]};
}

}  // namespace quelvar::sdk::simulator
