#pragma once

#include <string_view>

#include "health/AlertSink.h"
#include "health/EventLogEntries.h"

namespace quelvar::health {

// The operating system's own event log as a running instance writes to it:
// its start, its stop and, as an alert destination, the alerts of the passes.
// Implemented on Windows (EventLogSink); the start-up uses it where there is
// one.
//
// Thread contract: an implementation says so; the start-up calls it on the
// main window's thread.
class SystemEventLog : public AlertSink {
 public:
  // Whether events reach the log at all; when not, every report is dropped.
  virtual bool Opened() const = 0;
  // Each returns whether the system took the event.
  virtual bool Started(const StartFacts& facts) = 0;
  virtual bool Stopped(std::u16string_view motivo) = 0;
};

}  // namespace quelvar::health
