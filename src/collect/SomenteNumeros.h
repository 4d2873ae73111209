#pragma once

#include <string>
#include <string_view>

namespace quelvar::collect {

// The characters "0" to "9" of a text, in order; everything else is dropped.
std::u16string SomenteNumeros(std::u16string_view texto);

}  // namespace quelvar::collect
