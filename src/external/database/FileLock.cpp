#include "external/database/FileLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/SqliteDialect.h"

namespace quelvar::db {
namespace {

std::string FailureMessage(const std::u16string& file, const std::string& reason) {
  return "Não foi possível usar o arquivo de trava " + Utf16ToUtf8(file) + ": " + reason;
}

#ifdef _WIN32

// LockFileEx locks belong to the handle, so two handles of one process
// exclude each other; the system releases them when the process ends. A
// region past the end of the file may be locked, so the file stays empty.
class FileLock final : public Lock {
 public:
  FileLock(HANDLE file, OVERLAPPED region) : file_(file), region_(region) {}
  ~FileLock() override {
    // Closing the handle releases the lock as well; nothing to report.
    UnlockFileEx(file_, 0, 1, 0, &region_);
    CloseHandle(file_);
  }

 private:
  HANDLE file_;
  OVERLAPPED region_;
};

std::string SystemMessage(DWORD code) {
  return "erro " + std::to_string(code);
}

std::unique_ptr<Lock> TryLockFile(const std::u16string& file, std::uint64_t offset,
                                  const std::u16string& /*owner_like*/) {
  const std::wstring path(file.begin(), file.end());
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw DatabaseError(FailureMessage(file, SystemMessage(GetLastError())));
  }
  OVERLAPPED region = {};
  region.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  region.OffsetHigh = static_cast<DWORD>(offset >> 32);
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region)) {
    return std::make_unique<FileLock>(handle, region);
  }
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return nullptr;
  throw DatabaseError(FailureMessage(file, SystemMessage(error)));
}

#else

// Open file description locks (F_OFD_SETLK) belong to the open file
// description, not to the process: each TryLockFile opens its own, so threads
// of one process exclude each other, which classic fcntl locks would not do,
// and closing one never drops another's lock. Unlike flock they lock a byte
// range, so one file serves every clock. Close-on-exec keeps a started
// program from inheriting the lock.
class FileLock final : public Lock {
 public:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  ~FileLock() override { close(descriptor_); }  // releases the lock

 private:
  int descriptor_;
};

// A new lock file, or one an earlier run as root left to root, gets the
// owner and permissions of the database it serves, as SQLite does for its
// own -wal and -shm files: whoever may write the database may lock it.
void OwnLike(int descriptor, bool created, const std::u16string& owner_like) {
  struct stat database {};
  if (stat(Utf16ToUtf8(owner_like).c_str(), &database) != 0) return;
  // Best effort: a lock file that keeps its first owner still locks, and the
  // error of a later open names the file.
  if (created && fchmod(descriptor, database.st_mode & 0666) != 0) return;
  if (geteuid() != 0) return;
  struct stat lock {};
  if (fstat(descriptor, &lock) != 0) return;
  if (lock.st_uid != database.st_uid || lock.st_gid != database.st_gid) {
    if (fchown(descriptor, database.st_uid, database.st_gid) != 0) return;
  }
}

int OpenLockFile(const std::string& path, const std::u16string& owner_like) {
  bool created = true;
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0 && errno == EEXIST) {
    created = false;
    descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (descriptor >= 0) OwnLike(descriptor, created, owner_like);
  return descriptor;
}

std::unique_ptr<Lock> TryLockFile(const std::u16string& file, std::uint64_t offset,
                                  const std::u16string& owner_like) {
  const std::string path = Utf16ToUtf8(file);
  const int descriptor = OpenLockFile(path, owner_like);
  if (descriptor < 0) throw DatabaseError(FailureMessage(file, std::strerror(errno)));
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = 1;
  int rc;
  do {
    rc = fcntl(descriptor, F_OFD_SETLK, &region);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return std::make_unique<FileLock>(descriptor);
  const int error = errno;
  close(descriptor);
  if (error == EAGAIN || error == EACCES) return nullptr;
  throw DatabaseError(FailureMessage(file, std::strerror(error)));
}

#endif

}  // namespace

std::u16string LockFileBeside(std::u16string_view main_file, std::u16string_view banco_afd) {
  CheckLockName(banco_afd);
  std::u16string file = AttachedDatabaseFile(main_file, banco_afd);
  file.resize(file.size() - std::u16string_view(u".db").size());
  return file + u".lock";
}

std::uint64_t LockOffset(std::u16string_view recurso) {
  // FNV-1a over the UTF-16 units: stable across releases and platforms,
  // which two versions of the program sharing one workspace rely on.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char16_t unit : recurso) {
    hash ^= static_cast<std::uint64_t>(unit);
    hash *= 1099511628211ull;
  }
  // Positive as a signed 64-bit file offset.
  return (hash >> 2) | 1;
}

std::unique_ptr<Lock> TryAfdLock(std::u16string_view main_file, std::u16string_view banco_afd,
                                 std::u16string_view recurso) {
  CheckLockName(recurso);
  return TryLockFile(LockFileBeside(main_file, banco_afd), LockOffset(recurso),
                     AttachedDatabaseFile(main_file, banco_afd));
}

}  // namespace quelvar::db
