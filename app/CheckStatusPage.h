#pragma once

#include <vector>

#include "CheckSettings.h"
#include "host/settings/ProfileFile.h"

namespace quelvar::app {

// `portastatus` and `enderecostatus`: the port in range, and both bound for
// a moment by the page's own server, as the run will bind them, so a port in
// use or an address that is not this machine's is told now rather than in
// the log of a run nobody watches. A page that cannot start is a warning:
// the passes run without it. Only a readable integer reaches this check.
std::vector<CheckItem> CheckStatusPage(const host::ProfileFile& ini);

}  // namespace quelvar::app
