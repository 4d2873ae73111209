#pragma once

#include <string>
#include <string_view>

namespace quelvar::staff {

// Removes leading and trailing blanks and control characters (every code unit
// up to U+0020), as values typed into the application often carry them.
std::u16string Apara(std::u16string_view texto);

// Changes a-z into A-Z and leaves every other character alone: accented
// letters are not converted, so the clock's filters drop them afterwards.
std::u16string MaiusculasAscii(std::u16string_view texto);

}  // namespace quelvar::staff
