#pragma once

#include <memory>
#include <mutex>

#include "health/StatusSnapshot.h"

namespace quelvar::health {

// The latest status snapshot, handed from the pass to the status page.
//
// Thread contract: Publish and Current may be called from any thread. A
// snapshot, once published, is never changed, so a reader keeps using its
// copy while the pass publishes the next one.
class StatusBoard {
 public:
  StatusBoard();
  void Publish(StatusSnapshot snapshot);
  std::shared_ptr<const StatusSnapshot> Current() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const StatusSnapshot> current_;
};

}  // namespace quelvar::health
