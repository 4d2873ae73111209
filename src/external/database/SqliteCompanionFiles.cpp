#include "external/database/SqliteCompanionFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/Utf.h"

namespace quelvar::db {

#ifdef _WIN32

void RestoreCompanionWriteAccess(const std::u16string&) noexcept {}

#else

void RestoreCompanionWriteAccess(const std::u16string& database_file) noexcept {
  try {
    const std::string database = Utf16ToUtf8(database_file);
    struct stat main {};
    if (stat(database.c_str(), &main) != 0) return;
    if (faccessat(AT_FDCWD, database.c_str(), W_OK, AT_EACCESS) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::string companion = database + suffix;
      if (faccessat(AT_FDCWD, companion.c_str(), W_OK, AT_EACCESS) == 0) continue;
      // Through a descriptor of the file itself: a link put in its place is
      // not followed, and what is checked is what gets changed.
      const int fd = open(companion.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat own {};
      if (fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && own.st_uid == geteuid()) {
        fchmod(fd, main.st_mode & 0777);
      }
      close(fd);
    }
  } catch (...) {
    // A name that does not convert is left to the open to report.
  }
}

#endif

}  // namespace quelvar::db
