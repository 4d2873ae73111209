#pragma once

// The ODBC headers of the platform: unixODBC's, or the Windows SDK's, which
// need <windows.h> first.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>

namespace quelvar::db::odbc {

// The wide API carries UTF-16 on both driver managers, so our char16_t text is
// handed over as it is. (SQLWCHAR is unsigned short in unixODBC and a 16-bit
// wchar_t on Windows; a Linux wchar_t would be 32 bits.)
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

inline SQLWCHAR* Wide(const std::u16string& text) {
  // The driver manager does not write through input strings; its prototypes
  // are merely not const.
  return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// Owns one ODBC handle and frees it. Connection handles must be disconnected
// by their user before the owner goes.
class Handle {
 public:
  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an
  // environment). Throws DatabaseError when the driver manager refuses.
  Handle(SQLSMALLINT type, SQLHANDLE parent);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The diagnostic records of a handle, each as "[SQLSTATE] message", joined by
// "; "; `fallback` when the driver left none.
std::u16string Diagnostics(const Handle& handle, const std::string& fallback);

// Throws DatabaseError with the handle's diagnostics when `rc` is a failure.
// `what` names the call for the rare driver that leaves no diagnostic.
void Check(SQLRETURN rc, const Handle& handle, const char* what);

}  // namespace quelvar::db::odbc
