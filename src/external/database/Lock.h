#pragma once

#include <string>
#include <string_view>

namespace quelvar::db {

// An exclusive lock on a named resource, shared by every process that reaches
// the same databases (on SQL Server, every machine). Held until the object is
// destroyed, or until its process or database session ends, whichever comes
// first; so a killed process never leaves one behind.
//
// Belongs to the thread of the connection that took it, and must be
// destroyed before that connection's other objects are used from elsewhere.
class Lock {
 public:
  virtual ~Lock() = default;

 protected:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Lock names become file names and server resources: only letters, digits
// and underscores, and never empty. Throws DatabaseError otherwise.
void CheckLockName(std::u16string_view name);

}  // namespace quelvar::db
