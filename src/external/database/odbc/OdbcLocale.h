#pragma once

namespace quelvar::db::odbc {

// Makes the process's character type UTF-8 if it is not already.
//
// A driver without wide functions receives statement text converted by the
// driver manager through the process locale; in the "C" locale every program
// starts in, accented letters would silently reach the database as Latin-1.
// The choice is made once per process, by the first call (main() makes it at
// start-up, every connection asks again so no caller has to remember it);
// later calls, from any thread, only return it. Only LC_CTYPE is touched: number and date
// formatting stay as they were. Returns false when no UTF-8 locale could be set (Windows needs
// none: its driver manager converts through the ANSI code page, and SQL Server drivers are wide).
bool EnsureUtf8CharacterType();

}  // namespace quelvar::db::odbc
