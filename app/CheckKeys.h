#pragma once

#include <vector>

#include "CheckSettings.h"
#include "host/settings/ProfileFile.h"

namespace quelvar::app {

// The key names of [config]: a key the run does not know (with the known
// name nearest to it, as a misspelling usually is), a key written twice (the
// first counts) and a second [config] section (ignored whole). The run reads
// none of them, and says nothing.
std::vector<CheckItem> CheckKeyNames(const host::ProfileFile& ini);

}  // namespace quelvar::app
