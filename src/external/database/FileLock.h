#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "external/database/Lock.h"

namespace quelvar::db {

// The one lock file of the AFD database `banco_afd`: "<banco_afd>.lock"
// beside that database's file, which lives in the folder of the main database
// file `main_file`. Every resource (clock) of that database is locked in it,
// so a fleet of any size leaves one file. Names are checked with CheckLockName.
std::u16string LockFileBeside(std::u16string_view main_file, std::u16string_view banco_afd);

// Where `recurso` is locked inside its lock file: a 62-bit hash of the name.
// Two names share a place only by a chance of about n² / 2^63 for n
// resources; if they did, one clock would be left for the next pass as if
// another instance served it, and never would two holders get one clock.
std::uint64_t LockOffset(std::u16string_view recurso);

// Takes an exclusive OS lock on the byte of `recurso` in the lock file of
// `banco_afd` (see LockFileBeside; created if missing, never removed: a
// removed lock file would let two holders lock two different files), without
// waiting. nullptr when another holder has it, in
// this process or another; two calls in one process exclude each other like
// two processes do. A new file takes the owner and permissions of the AFD
// database file, so that a run as another user (root,
// an operator) does not lock the service's own user out. Throws DatabaseError
// when the file cannot be opened or locked for another reason.
std::unique_ptr<Lock> TryAfdLock(std::u16string_view main_file, std::u16string_view banco_afd,
                                 std::u16string_view recurso);

}  // namespace quelvar::db
