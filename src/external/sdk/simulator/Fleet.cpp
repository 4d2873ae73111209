/*
 * Keeps the simulated clocks of a run in a map keyed by address and port under one mutex. A second
 * mutex serializes the single change listener. The factory hands each component shared ownership
 * of the fleet.
 */
#include "external/sdk/simulator/Fleet.h"

#include "common/Utf.h"
#include "external/sdk/simulator/SimulatedRepSdk.h"

namespace quelvar::sdk::simulator {

std::shared_ptr<SimulatedClock> Fleet::Add(std::u16string endereco, std::int32_t porta,
                                           std::u16string numero_serie,
                                           std::u16string versao_firmware) {
  auto clock =
      std::make_shared<SimulatedClock>(std::move(numero_serie), std::move(versao_firmware));
  // Set before the clock is published in the map, so no other thread sees it without its port.
  clock->SetConfiguration(u"Porta", ToU16(porta));
  MutexLock lock(mutex_);
  // Assigning replaces any clock already at that address and port.
  clocks_[{std::move(endereco), porta}] = clock;
  return clock;
}

std::shared_ptr<SimulatedClock> Fleet::Find(std::u16string_view endereco,
                                            std::int32_t porta) const {
  MutexLock lock(mutex_);
  const auto it = clocks_.find({std::u16string(endereco), porta});
  // A null result is an address where no clock answers.
  return it == clocks_.end() ? nullptr : it->second;
}

std::vector<std::pair<std::pair<std::u16string, std::int32_t>, std::shared_ptr<SimulatedClock>>>
Fleet::Clocks() const {
  MutexLock lock(mutex_);
  // Returns a copy, so callers iterate without holding the lock; the shared pointers keep each
  // clock alive.
  return {clocks_.begin(), clocks_.end()};
}

void Fleet::OnChange(std::function<void()> listener) {
  MutexLock lock(change_mutex_);
  on_change_ = std::move(listener);
}

void Fleet::Changed() {
  MutexLock lock(change_mutex_);
  // The listener runs with change_mutex_ held, which is why it must not call back into OnChange or
  // Changed.
  if (on_change_) on_change_();
}

std::unique_ptr<RepSdk> SimulatorFactory::Create() {
  // Checked on every Create, so changing the flag mid-run affects only components created
  // afterwards.
  if (fleet_->CreationFails()) {
    throw SdkError("o componente do relógio não pôde ser criado (simulador sem componente)");
  }
  // The component shares ownership of the fleet, keeping it alive as long as the component is.
  return std::make_unique<SimulatedRepSdk>(fleet_);
}

}  // namespace quelvar::sdk::simulator
