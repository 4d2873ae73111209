#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "external/database/Lock.h"

namespace quelvar::db {

// The lock file of `recurso` in the AFD database `banco_afd`:
// "<banco_afd>.<recurso>.lock" beside that database's file, which lives in the
// folder of the main database file `main_file`. Names are checked with
// CheckLockName.
std::u16string LockFileBeside(std::u16string_view main_file, std::u16string_view banco_afd,
                              std::u16string_view recurso);

// Takes an exclusive OS lock on `file` (created if missing, never removed: a
// removed lock file would let two holders lock two different files), without
// waiting. nullptr when another holder has it, in this process or another;
// two calls in one process exclude each other like two processes do. Throws
// DatabaseError when the file cannot be opened or locked for another reason.
std::unique_ptr<Lock> TryFileLock(const std::u16string& file);

}  // namespace quelvar::db
