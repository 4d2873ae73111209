#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "collect/RegistrosAoVivo.h"
#include "common/Mutex.h"
#include "health/StatusSnapshot.h"

namespace quelvar::health {

// The latest status snapshot, handed from the pass to the status page, and
// the records the turns in progress have stored since it was published.
//
// Thread contract: every method may be called from any thread. Publish is
// called by the main window's thread only, so whoever reads Current there to
// publish a changed copy loses no other publication. RegistroGravado comes
// from the workers serving the clocks. A snapshot, once published, is never
// changed, so a reader keeps using its copy while the pass publishes the next
// one.
class StatusBoard : public collect::RegistrosAoVivo {
 public:
  StatusBoard();
  void Publish(StatusSnapshot snapshot);
  // The latest snapshot; a clock whose turn is in progress (kAtendendo)
  // carries in registros_em_andamento what its turn has stored so far.
  std::shared_ptr<const StatusSnapshot> Current() const;

  // One more record stored by the turn of `idrep` in this pass.
  void RegistroGravado(const std::u16string& idrep) override;
  // A pass begins: the records of the previous one no longer count.
  void ResetLiveRecords();

 private:
  mutable Mutex mutex_;
  std::shared_ptr<const StatusSnapshot> current_ GUARDED_BY(mutex_);
  std::map<std::u16string, std::int64_t> ao_vivo_ GUARDED_BY(mutex_);
};

}  // namespace quelvar::health
