#pragma once

#include <vector>

#include "health/AlertSink.h"

namespace quelvar::health {

// Hands each alert event to every destination the running program has (the
// alert command, the system's event log). Belongs to the main window's
// thread, like the calls it forwards.
class AlertFanOut : public AlertSink {
 public:
  // REQUIRES: every sink added outlives its use here.
  void Add(AlertSink* sink) {
    if (sink) sinks_.push_back(sink);
  }
  void Clear() { sinks_.clear(); }
  bool Empty() const { return sinks_.empty(); }

  void Submit(const AlertEvent& event) override {
    for (AlertSink* sink : sinks_) sink->Submit(event);
  }

 private:
  std::vector<AlertSink*> sinks_;
};

}  // namespace quelvar::health
