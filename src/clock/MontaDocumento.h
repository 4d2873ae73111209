#pragma once

#include <span>
#include <string>
#include <string_view>

#include "external/sdk/RepSdk.h"

namespace quelvar::clock {

// One element of a document read from the clock: its tag and the component's
// reader that gives its value.
struct Elemento {
  std::u16string_view tag;
  std::u16string (sdk::RepSdk::*leitor)();
};

// Calls every reader once, in the given order, and concatenates the elements
// "<tag>value</tag>" with nothing between them. Values go in unchanged: the
// documents carry no escaping, and readers of them cut at the closing tag.
std::u16string MontaDocumento(sdk::RepSdk& rep, std::span<const Elemento> elementos);

}  // namespace quelvar::clock
