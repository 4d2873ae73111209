#pragma once

#include <ostream>

#include "ui/TextList.h"

namespace quelvar::ui {

// Renders a main window on a text stream: each activity-log line as it is
// added, and, when asked, each change of the status line ("status: " and the
// text). Output is UTF-8 and flushed per line, so a log follower sees every
// line at once.
class ConsoleFrontEnd {
 public:
  // REQUIRES: out outlives the lists and captions attached to it.
  explicit ConsoleFrontEnd(std::ostream& out) : out_(out) {}

  void AttachLog(TextList& log);
  void AttachStatus(Caption& status);

 private:
  std::ostream& out_;
};

}  // namespace quelvar::ui
