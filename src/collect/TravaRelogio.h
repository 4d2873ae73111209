#pragma once

#include <string>
#include <string_view>

namespace quelvar::collect {

// The name of a clock's lock, taken by whoever serves the clock (a pass's
// turn, a re-fetch): one per clock, whatever else may lock names in the same
// database. Lock names take letters, digits and the underscore only, while a
// registered id may hold anything (blanks at the end, say): every other
// character, the underscore included, is written as _ and four hex digits,
// so two ids never share a lock.
std::u16string NomeTrava(std::u16string_view idrep);

}  // namespace quelvar::collect
