#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "external/database/Session.h"

namespace quelvar::db {

// The database connection component: settings, then Connect/Disconnect. The
// backend is chosen by Protocol (case-insensitive): "sqlite" embedded,
// "odbc" and "ado" through ODBC.
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ConnectionSettings Settings;

  // Opens the connection with the current settings. Throws DatabaseError with
  // the driver's message when that fails; the connection then stays closed.
  void Connect();
  void Disconnect();
  bool Connected() const { return session_ != nullptr; }

  // The open session. Throws DatabaseError when the connection is closed.
  Session& Current();

  // A transaction on the open session (see Session). Rollback never throws
  // and does nothing when the connection is closed or no transaction is open.
  void StartTransaction();
  void Commit();
  void Rollback() noexcept;

  // The lock of one resource (a clock) of the AFD database `banco_afd`, taken
  // without waiting; nullptr when another connection or process holds it. It
  // is released when the object goes, or when the process ends. Throws
  // DatabaseError for an unsafe name or when the lock cannot be tried.
  // REQUIRES: the lock is destroyed before this connection is disconnected.
  std::unique_ptr<Lock> TryLock(std::u16string_view banco_afd, std::u16string_view recurso);

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace quelvar::db
