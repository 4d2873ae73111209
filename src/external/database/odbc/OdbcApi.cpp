/*
 * Wraps ODBC handles so each is freed with its owner, and turns a failed ODBC return code into a
 * DatabaseError carrying the driver's diagnostics. Check is called after an ODBC call with the
 * handle that call used, since the diagnostic records hang on that handle. It reads them through
 * Diagnostics and falls back to a message naming the call and its return code when the driver left
 * none.
 */
#include "external/database/odbc/OdbcApi.h"

#include <algorithm>
#include <vector>

#include "common/Utf.h"
#include "external/database/DatabaseError.h"

namespace quelvar::db::odbc {

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (!SQL_SUCCEEDED(rc)) {
    // A throwing constructor means the destructor never runs, so nothing is freed here; handle_ is
    // reset so it keeps no value the failed call may have written.
    handle_ = SQL_NULL_HANDLE;
    throw DatabaseError("Não foi possível alocar um handle ODBC (tipo " + std::to_string(type) +
                        ", código " + std::to_string(rc) + ")");
  }
}

Handle::~Handle() {
  // Freeing can only fail for an invalid handle; a destructor has nobody to
  // tell, and the handle is gone either way.
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

std::u16string Diagnostics(const Handle& handle, const std::string& fallback) {
  std::vector<std::u16string> records;
  // Diagnostic records are numbered from 1; the loop ends at the first number SQLGetDiagRecW does
  // not succeed for, normally SQL_NO_DATA after the last record.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> message(512);
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLGetDiagRecW(handle.type(), handle.get(), record, state, &native, message.data(),
                       static_cast<SQLSMALLINT>(message.size()), &length);
    // A message longer than the buffer comes back truncated with SQL_SUCCESS_WITH_INFO and
    // `length` set to its full size in characters. For example, a 700-character message fills 511
    // characters, and the buffer is resized to 701 so the same record can be read again whole,
    // terminator included.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRecW(handle.type(), handle.get(), record, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    // The count is clamped to the buffer minus its terminator slot, in case the second read still
    // reports more than fits.
    const size_t chars = std::min(static_cast<size_t>(length), message.size() - 1);
    // The state buffer holds five characters plus a terminator; only the five are taken.
    std::u16string entry = u"[" + std::u16string(reinterpret_cast<const char16_t*>(state), 5) +
                           u"] " +
                           std::u16string(reinterpret_cast<const char16_t*>(message.data()), chars);
    // Some drivers repeat a record word for word; once is enough in a log line.
    if (std::find(records.begin(), records.end(), entry) == records.end()) {
      records.push_back(std::move(entry));
    }
  }
  if (records.empty()) return Utf8ToUtf16(fallback);
  std::u16string text = records.front();
  for (size_t i = 1; i < records.size(); ++i) text += u"; " + records[i];
  return text;
}

void Check(SQLRETURN rc, const Handle& handle, const char* what) {
  if (SQL_SUCCEEDED(rc)) return;
  const std::string fallback =
      std::string("Falha ODBC em ") + what + " (código " + std::to_string(rc) + ")";
  throw DatabaseError(Utf16ToUtf8(Diagnostics(handle, fallback)));
}

}  // namespace quelvar::db::odbc
