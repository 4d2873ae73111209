#pragma once

#include <string>
#include <string_view>

namespace quelvar::clock {

// The value of the first element `Tag` in a tagged text: the stretch between
// the first opening and the first closing tag of that name, names compared
// with only A-Z folded. Empty whenever the element cannot be read.
std::u16string LeTag(std::u16string_view Texto, std::u16string_view Tag);

}  // namespace quelvar::clock
