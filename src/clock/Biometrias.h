#pragma once

#include <cstdint>
#include <string_view>

namespace quelvar::clock {

inline constexpr std::u16string_view kFalhaListaBio =
    u"Houve uma falha ao solicitar lista de biometrias dos colaboradores!";
inline constexpr std::u16string_view kFalhaTemplates = u"Houve uma falha ao receber templates!";

// Answers of a template request or deletion send that mean "still busy, ask
// again".
inline constexpr std::int32_t kOcupado = 4;
inline constexpr std::int32_t kOcupadoSemResposta = -1;

// The most calls of a template request or deletion send made in a row while
// the clock answers busy. Every call is an exchange with the clock followed by
// a 1 ms pause, so this is at least a minute of uninterrupted busy answers
// even if an exchange took no time at all, and with the few milliseconds a
// real exchange takes on a local network it is several minutes; a healthy
// clock is busy for the seconds it needs to gather or apply one list. A clock
// that answers busy for ever would otherwise hold the caller for ever.
inline constexpr std::int32_t kLimitePedidosOcupado = 60000;

// The template record of one employee, the line that template transfers
// write and read back: <digital><pis>CPF</pis><dig1>..</dig1><dig2>..</dig2></digital>.
inline constexpr std::u16string_view kFimDigital = u"</digital>";

}  // namespace quelvar::clock
