#include "external/database/FileLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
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
// exclude each other; the system releases them when the process ends.
class FileLock final : public Lock {
 public:
  explicit FileLock(HANDLE file) : file_(file) {}
  ~FileLock() override {
    // Closing the handle releases the lock as well; nothing to report.
    OVERLAPPED whole = {};
    UnlockFileEx(file_, 0, 1, 0, &whole);
    CloseHandle(file_);
  }

 private:
  HANDLE file_;
};

std::string SystemMessage(DWORD code) {
  return "erro " + std::to_string(code);
}

std::unique_ptr<Lock> TryLockFile(const std::u16string& file) {
  const std::wstring path(file.begin(), file.end());
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw DatabaseError(FailureMessage(file, SystemMessage(GetLastError())));
  }
  OVERLAPPED whole = {};
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    return std::make_unique<FileLock>(handle);
  }
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return nullptr;
  throw DatabaseError(FailureMessage(file, SystemMessage(error)));
}

#else

// flock locks belong to the open file description: each TryLockFile opens
// its own, so threads of one process exclude each other, which classic
// fcntl locks would not do. Close-on-exec keeps a started program from
// inheriting the lock.
class FileLock final : public Lock {
 public:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  ~FileLock() override { close(descriptor_); }  // releases the lock

 private:
  int descriptor_;
};

std::unique_ptr<Lock> TryLockFile(const std::u16string& file) {
  const std::string path = Utf16ToUtf8(file);
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) throw DatabaseError(FailureMessage(file, std::strerror(errno)));
  int rc;
  do {
    rc = flock(descriptor, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return std::make_unique<FileLock>(descriptor);
  const int error = errno;
  close(descriptor);
  if (error == EWOULDBLOCK) return nullptr;
  throw DatabaseError(FailureMessage(file, std::strerror(error)));
}

#endif

}  // namespace

std::u16string LockFileBeside(std::u16string_view main_file, std::u16string_view banco_afd,
                              std::u16string_view recurso) {
  CheckLockName(banco_afd);
  CheckLockName(recurso);
  std::u16string file = AttachedDatabaseFile(main_file, banco_afd);
  file.resize(file.size() - std::u16string_view(u".db").size());
  return file + u"." + std::u16string(recurso) + u".lock";
}

std::unique_ptr<Lock> TryFileLock(const std::u16string& file) {
  return TryLockFile(file);
}

}  // namespace quelvar::db
