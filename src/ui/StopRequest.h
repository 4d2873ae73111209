#pragma once

#include "common/StopRequest.h"

namespace quelvar::ui {

// The stop request belongs to common/, where the database layer sees it too;
// the window layer and its users keep their names for it.
using quelvar::RequestStop;
using quelvar::StopReason;
using quelvar::StopRequested;

}  // namespace quelvar::ui
