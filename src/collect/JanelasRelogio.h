#pragma once

#include <memory>

#include "clock/ClockHost.h"
#include "clock/TfQuelVar.h"
#include "ui/Application.h"

namespace quelvar::collect {

// Makes the clock windows of a turn. The main window implements it for the
// pass (its front end may render the windows), tests to count and watch them.
// Called from the thread that serves the turn; an implementation shared by
// several workers must be safe to call from all of them.
class JanelasRelogio {
 public:
  virtual ~JanelasRelogio() = default;
  // A new hidden clock window that reports to `turno` and runs on `app`.
  virtual std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio(clock::ClockHost& turno,
                                                              ui::Application& app) = 0;
};

}  // namespace quelvar::collect
