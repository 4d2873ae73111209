#pragma once

#include <string>

namespace quelvar::db {

// A SQLite database in WAL mode keeps two companion files beside it: the
// write-ahead log ("-wal") and the shared-memory index ("-shm"). SQLite
// gives them the database file's permissions when it creates them and never
// changes them afterwards. So once write access has been taken from a
// database and its companions and given back to the database file alone,
// every write goes on failing with "attempt to write a readonly database".
//
// Gives a companion that this process owns and cannot write the database
// file's permissions again, when this process may write the database file.
// Anything else is left as it is: a database meant to be read-only stays
// so, and a companion of another user is reported by the write that fails.
// To be called before a connection opens or attaches the file (SQLite opens
// the companions once, at its first read). Nothing to do on Windows, where
// SQLite keeps no separate shared-memory file permissions to repair.
void RestoreCompanionWriteAccess(const std::u16string& database_file) noexcept;

}  // namespace quelvar::db
