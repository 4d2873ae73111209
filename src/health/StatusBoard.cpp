#include "health/StatusBoard.h"

namespace quelvar::health {

StatusBoard::StatusBoard() : current_(std::make_shared<const StatusSnapshot>()) {}

void StatusBoard::Publish(StatusSnapshot snapshot) {
  auto next = std::make_shared<const StatusSnapshot>(std::move(snapshot));
  std::lock_guard lock(mutex_);
  current_ = std::move(next);
}

std::shared_ptr<const StatusSnapshot> StatusBoard::Current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

}  // namespace quelvar::health
