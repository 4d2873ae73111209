#pragma once

#include <string_view>

namespace quelvar::collect {

// True when a name that goes into statement text (the AFD database, a clock
// id in a table name) holds only ASCII letters, digits and the underscore,
// and is not empty. Anything else could change the statement.
bool IdentificadorSeguro(std::u16string_view nome);

}  // namespace quelvar::collect
