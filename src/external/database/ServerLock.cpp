/*
 * Builds the text of SQL Server application-lock statements, each with one positional `?` for the
 * resource. For example, banco_afd "afd1" and recurso "coleta" give "quelvar.afd1.coleta".
 */
#include "external/database/ServerLock.h"

namespace quelvar::db {

std::u16string ServerLockResource(std::u16string_view banco_afd, std::u16string_view recurso) {
  return u"quelvar." + std::u16string(banco_afd) + u"." + std::u16string(recurso);
}

std::u16string ServerLockStatement() {
  // NOCOUNT: only the result row comes back, whatever the server's defaults.
  return u"set nocount on;\r\n"
         u"declare @resultado int;\r\n"
         u"execute @resultado = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
         u"@LockOwner = 'Session', @LockTimeout = 0;\r\n"
         u"select @resultado as resultado";
}

// The owner is Session here too, matching the owner the lock was taken with.
std::u16string ServerUnlockStatement() {
  return u"execute sp_releaseapplock @Resource = ?, @LockOwner = 'Session'";
}

}  // namespace quelvar::db
