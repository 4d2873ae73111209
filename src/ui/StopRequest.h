#pragma once

#include "common/StopRequest.h"

namespace quelvar::ui {

// The run's stop request, kept below every layer so that the database's
// waits can look at it too.
using quelvar::RequestStop;
using quelvar::StopReason;
using quelvar::StopRequested;

}  // namespace quelvar::ui
