#pragma once

#include <cstdint>
#include <string>

#include "health/StatusSnapshot.h"

namespace quelvar::health {

// A snapshot of one registered clock with `falhas` failed passes in a row:
// failing from three on.
inline StatusSnapshot OneClock(std::u16string descricao, std::int32_t falhas) {
  StatusSnapshot s;
  ClockStatus r;
  r.saude.idrep = u"00014003750012345";
  r.saude.descricao = std::move(descricao);
  r.saude.falhas_seguidas = falhas;
  r.registrado = true;
  r.estado = StateOf(r.saude, true, 3);
  s.relogios.push_back(r);
  return s;
}

}  // namespace quelvar::health
