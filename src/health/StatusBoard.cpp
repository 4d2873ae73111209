#include "health/StatusBoard.h"

namespace quelvar::health {

StatusBoard::StatusBoard() : current_(std::make_shared<const StatusSnapshot>()) {}

void StatusBoard::Publish(StatusSnapshot snapshot) {
  auto next = std::make_shared<const StatusSnapshot>(std::move(snapshot));
  MutexLock lock(mutex_);
  current_ = std::move(next);
}

std::shared_ptr<const StatusSnapshot> StatusBoard::Current() const {
  MutexLock lock(mutex_);
  // A copy only when a count changed since the snapshot: records arrive far
  // more often than the page is read, so the copy is made on reading.
  std::shared_ptr<StatusSnapshot> merged;
  for (size_t i = 0; i < current_->relogios.size(); ++i) {
    const ClockStatus& relogio = current_->relogios[i];
    if (relogio.etapa != TurnStage::kAtendendo) continue;
    const auto count = ao_vivo_.find(relogio.saude.idrep);
    if (count == ao_vivo_.end() || count->second == relogio.registros_em_andamento) continue;
    if (!merged) merged = std::make_shared<StatusSnapshot>(*current_);
    merged->relogios[i].registros_em_andamento = count->second;
  }
  if (merged) return merged;
  return current_;
}

void StatusBoard::RegistroGravado(const std::u16string& idrep) {
  MutexLock lock(mutex_);
  ++ao_vivo_[idrep];
}

void StatusBoard::ResetLiveRecords() {
  MutexLock lock(mutex_);
  ao_vivo_.clear();
}

}  // namespace quelvar::health
