#pragma once

#include <string>

namespace quelvar::collect {

// Told of each record a turn stores, the moment it is stored, so the pass can
// be followed while its turns run. Called on the thread serving the turn, by
// every worker of the pass at once: an implementation takes calls from any
// thread.
class RegistrosAoVivo {
 public:
  virtual ~RegistrosAoVivo() = default;
  virtual void RegistroGravado(const std::u16string& idrep) = 0;
};

}  // namespace quelvar::collect
