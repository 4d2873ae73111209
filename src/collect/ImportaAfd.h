#pragma once

#include <string_view>

#include "collect/PassHost.h"

namespace quelvar::collect {

// Stores one record line in the current clock's AFD table and hands it to the
// application's import procedure. Failures become activity-log lines; nothing
// is thrown.
void ImportaAfd(PassHost& host, std::u16string_view Linha);

}  // namespace quelvar::collect
