#pragma once

#include <string>
#include <string_view>

namespace quelvar::db {

// The lock of a resource on SQL Server: an application lock owned by the
// session, so the server itself releases it when the session ends (a killed
// process, a lost network). Application locks live in the session's current
// database, the application database that every process connects to, so all
// processes that share it agree on them.

// The resource name: "quelvar.<banco_afd>.<recurso>" (names as CheckLockName
// accepts them).
std::u16string ServerLockResource(std::u16string_view banco_afd, std::u16string_view recurso);

// Tries the lock without waiting. One parameter, the resource; one row with
// the column "resultado": 0 granted, -1 held by another session, any other
// value an error of the server.
std::u16string ServerLockStatement();

// Releases it. One parameter, the resource.
std::u16string ServerUnlockStatement();

}  // namespace quelvar::db
