#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Mutex.h"
#include "external/sdk/RepSdk.h"
#include "external/sdk/simulator/SimulatedClock.h"

namespace quelvar::sdk::simulator {

// The simulated clocks of a run, keyed by network address and port. An
// address nobody put a clock at does not answer. Safe to use from several
// threads.
class Fleet {
 public:
  // Places a new clock at address:port (replacing any clock there) and
  // returns it; its configured port reads `porta`.
  std::shared_ptr<SimulatedClock> Add(std::u16string endereco, std::int32_t porta,
                                      std::u16string numero_serie, std::u16string versao_firmware);
  std::shared_ptr<SimulatedClock> Find(std::u16string_view endereco, std::int32_t porta) const;
  std::vector<std::pair<std::pair<std::u16string, std::int32_t>, std::shared_ptr<SimulatedClock>>>
  Clocks() const;

  // Called by components after an exchange changed what a clock stores
  // (employees, employer, templates), so a listener can keep that state
  // beyond the run. The listener must not throw. It runs on the thread of
  // the exchange, any worker's, one call at a time; it must not call
  // OnChange or Changed.
  void OnChange(std::function<void()> listener) EXCLUDES(change_mutex_);
  void Changed() EXCLUDES(change_mutex_);

  // When set, no component can be created (the SDK is not installed).
  void SetCreationFails(bool falha) { creation_fails_ = falha; }
  bool CreationFails() const { return creation_fails_; }

 private:
  mutable Mutex mutex_;
  std::map<std::pair<std::u16string, std::int32_t>, std::shared_ptr<SimulatedClock>> clocks_
      GUARDED_BY(mutex_);
  std::atomic<bool> creation_fails_ = false;
  // Held while the listener runs too: one listener call at a time.
  Mutex change_mutex_;
  std::function<void()> on_change_ GUARDED_BY(change_mutex_);
};

// Creates components that reach the clocks of one fleet. The fleet lives as
// long as the factory (and every component) holds it. Shared by the workers
// of a pass: Create may be called from any thread at once.
class SimulatorFactory : public RepSdkFactory {
 public:
  explicit SimulatorFactory(std::shared_ptr<Fleet> fleet) : fleet_(std::move(fleet)) {}
  std::unique_ptr<RepSdk> Create() override;
  Fleet& GetFleet() { return *fleet_; }

 private:
  std::shared_ptr<Fleet> fleet_;
};

}  // namespace quelvar::sdk::simulator
