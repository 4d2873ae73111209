#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace quelvar::db::sqlite {

// One owner per C handle, so every path out of a constructor or a statement
// releases what it opened.
struct CloseDatabase {
  void operator()(sqlite3* db) const noexcept;
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept;
};

using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// What leads SQLite's own messages: they reach the activity log, whose
// language is Portuguese, and keep their words after it.
inline constexpr char kSqliteLeadIn[] = "Erro do SQLite: ";

// Throws DatabaseError with the connection's last message (UTF-8), after the
// lead-in.
[[noreturn]] void ThrowLastError(sqlite3* db);

}  // namespace quelvar::db::sqlite
