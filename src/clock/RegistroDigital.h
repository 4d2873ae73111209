#pragma once

#include <string>
#include <string_view>

namespace quelvar::clock {

// Checks a line meant as one template record, the line the template queries
// write and the template upload reads:
// <digital><pis>CPF</pis><dig1>..</dig1><dig2>..</dig2></digital>.
// The upload takes records by an exact lower-case "</digital>" and cuts one
// line break after it, so a line it would skip, cut wrongly or send without
// any template is refused here. Returns what is wrong (UTF-8), or an empty
// text for a sound record.
std::string ProblemaRegistroDigital(std::u16string_view linha);

}  // namespace quelvar::clock
