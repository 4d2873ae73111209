#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Utf.h"
#include "external/database/Lock.h"
#include "external/database/Value.h"

namespace quelvar::db {

// The settings of a connection, as the host reads them from SISTEMA.INI.
struct ConnectionSettings {
  std::u16string HostName;
  std::u16string Database;
  std::u16string User;
  std::u16string Password;
  std::u16string Protocol;
  // ODBC driver for the "ado" protocol's SQL Server providers; empty: the
  // backend picks an installed one.
  std::u16string DriverODBC;
  // Where these settings were read (the settings file), for the error of a
  // connection that lacks its Database; empty names nothing.
  std::u16string Origem;
  // Seconds a statement may run on the server before the driver cancels it
  // (ODBC's query timeout); 0: no limit. The embedded backend has no server
  // to wait for and ignores it.
  std::int32_t TempoLimiteSql = kTempoLimiteSqlPadrao;

  static constexpr std::int32_t kTempoLimiteSqlPadrao = 60;
};

// " em <Origem>" (UTF-8) for a message about a missing setting, or nothing.
inline std::string EmOrigem(const ConnectionSettings& settings) {
  return settings.Origem.empty() ? std::string() : " em " + Utf16ToUtf8(settings.Origem);
}

// One open connection of a backend. Statements arrive in the system's SQL
// Server dialect with positional `?` markers (the query object has already
// turned `:name` parameters into markers); the backend adapts the dialect if
// its DBMS needs it. Each statement commits on its own, unless a transaction
// is open. Errors are thrown as DatabaseError.
class Session {
 public:
  virtual ~Session() = default;
  // Runs one statement. Rows are returned when the statement yields a result.
  // A statement that fails inside a transaction undoes only its own work; the
  // transaction stays open and usable.
  virtual ResultSet Execute(const std::u16string& sql, const std::vector<Value>& params) = 0;

  // Opens a transaction: the statements up to Commit or Rollback take effect
  // together or not at all. Waits (within the busy timeout) for another
  // writer instead of failing later on a lock upgrade. Throws DatabaseError
  // when a transaction is already open.
  virtual void StartTransaction() = 0;
  // Makes the transaction's work permanent. When the DBMS refuses, throws
  // DatabaseError and leaves the transaction open for Rollback.
  virtual void Commit() = 0;
  // Undoes the open transaction's work, if any. Never throws: it runs on
  // error paths, where the first error is the one worth reporting.
  virtual void Rollback() noexcept = 0;
  virtual bool InTransaction() const = 0;
  // Whether one transaction over the main database and an attached one
  // commits both or neither even when the process dies during COMMIT. SQLite
  // in WAL mode commits each file on its own, main file first; a server such
  // as SQL Server commits them as one.
  virtual bool CommitsDatabasesTogether() const = 0;

  // Takes the lock `recurso` of the AFD database `banco_afd` without waiting:
  // nullptr when another session or process holds it. Two sessions of one
  // process exclude each other too. Throws DatabaseError when the DBMS or the
  // system cannot tell. REQUIRES: names as CheckLockName accepts them.
  virtual std::unique_ptr<Lock> TryLock(std::u16string_view banco_afd,
                                        std::u16string_view recurso) = 0;
  // The DBMS name and version, for diagnostics ("SQLite 3.40.1").
  virtual std::u16string DbmsDescription() = 0;
};

// Backends. Both throw DatabaseError when the connection cannot be opened.
std::unique_ptr<Session> OpenSqliteSession(const ConnectionSettings& settings);
std::unique_ptr<Session> OpenOdbcSession(const ConnectionSettings& settings);

}  // namespace quelvar::db
