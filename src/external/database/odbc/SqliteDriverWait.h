#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "external/database/odbc/OdbcApi.h"

namespace quelvar::db::odbc {

// The SQLite ODBC driver waits for a lock another program holds in a loop of
// its own that neither SQLCancel nor a query time limit ends: a stop would
// wait out the driver's whole Timeout (100 s unless the connection string
// says otherwise). So over that driver each wait is kept short and repeated
// here, where a stop request ends it.

// How long one wait of the driver lasts: its Timeout, in milliseconds.
inline constexpr std::chrono::milliseconds kSqliteDriverWait{100};

// The driver's own wait when the connection string names no Timeout.
inline constexpr std::chrono::milliseconds kSqliteDriverDefaultWait{100000};

// The connection string with its Timeout replaced by kSqliteDriverWait.
std::u16string WithShortSqliteWait(std::u16string_view odbc);

// How long a statement may wait for a lock in all: the Timeout the string
// asks for (the driver's default without one; a data source's own setting is
// not seen), and no longer than `statement_limit` when that is set.
std::chrono::milliseconds SqliteWaitAskedFor(std::u16string_view odbc,
                                             std::chrono::seconds statement_limit);

// Calls `attempt` (an execution on `handle`, of ODBC handle type `type`)
// again while it fails because the driver's wait for a lock ran out, until
// `limit` in all or a stop request. A failure that came sooner than a whole
// wait (a stale read snapshot, a lock that waiting cannot get) is returned at
// once, as is every other outcome. `before_retry` readies the handle for the
// next attempt. A failed statement or commit leaves SQLite's transaction
// open, so the transaction goes on as if the first attempt had waited longer.
template <class Attempt, class BeforeRetry>
SQLRETURN RetryWhileLocked(SQLSMALLINT type, SQLHANDLE handle, std::chrono::milliseconds limit,
                           Attempt attempt, BeforeRetry before_retry);

// True when the failure `rc` of a call on `handle` that took `took` is the
// driver giving up a whole wait for a lock.
bool DriverWaitRanOut(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle,
                      std::chrono::steady_clock::duration took);

// True while the retries above may go on (no stop request).
bool MayWaitLonger();

template <class Attempt, class BeforeRetry>
SQLRETURN RetryWhileLocked(SQLSMALLINT type, SQLHANDLE handle, std::chrono::milliseconds limit,
                           Attempt attempt, BeforeRetry before_retry) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    const auto began = Clock::now();
    const SQLRETURN rc = attempt();
    const auto now = Clock::now();
    if (!DriverWaitRanOut(rc, type, handle, now - began) || !MayWaitLonger() ||
        now - start >= limit) {
      return rc;
    }
    before_retry();
  }
}

}  // namespace quelvar::db::odbc
