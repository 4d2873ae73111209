/*
 * Rejects lock names that could not safely become file names or server resources.
 */
#include "external/database/Lock.h"

#include "common/Utf.h"
#include "external/database/DatabaseError.h"

namespace quelvar::db {

void CheckLockName(std::u16string_view name) {
  // The empty check is needed: find_first_not_of on an empty view returns npos and would pass it.
  const bool safe = !name.empty() && name.find_first_not_of(
                                         u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         u"0123456789_") == std::u16string_view::npos;
  if (!safe) {
    throw DatabaseError("Nome de trava inválido: \"" + Utf16ToUtf8(name) +
                        "\" (use apenas letras, dígitos e sublinhado)");
  }
}

}  // namespace quelvar::db
