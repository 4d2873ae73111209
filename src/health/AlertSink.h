#pragma once

#include "health/AlertDecision.h"

namespace quelvar::health {

// Where the pass reports a clock that starts failing, recovers or loses
// records, and a pass that could not run: the administrator's alert command,
// the system's event log, or both.
//
// Thread contract: Submit is called on the main window's thread; an
// implementation that hands the event to a thread of its own says so.
class AlertSink {
 public:
  virtual ~AlertSink() = default;
  virtual void Submit(const AlertEvent& event) = 0;
};

}  // namespace quelvar::health
