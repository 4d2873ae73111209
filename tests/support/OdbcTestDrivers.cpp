#include "support/OdbcTestDrivers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <fstream>
#include <system_error>

#include "common/Utf.h"

namespace quelvar::testing {

#ifdef _WIN32

std::string UseTestOdbcDrivers() {
  return "the SQLite ODBC driver of these tests is a Linux library";
}

#else

namespace {

// The class and machine of an ELF file: a driver of another architecture
// (an i386 one installed for Wine, say) cannot be loaded by this process.
std::string ElfKind(const std::filesystem::path& file) {
  char header[20] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(header, sizeof(header))) return {};
  return std::string(header + 4, 1) + std::string(header + 18, 2);
}

// Where Debian (any architecture) and other distributions put ODBC drivers.
std::filesystem::path FindDriver(const std::string& file) {
  const std::string own_kind = ElfKind("/proc/self/exe");
  std::vector<std::filesystem::path> folders = {"/usr/lib/odbc", "/usr/lib64", "/usr/local/lib"};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
    if (entry.is_directory(error)) folders.push_back(entry.path() / "odbc");
  }
  for (const auto& folder : folders) {
    if (std::filesystem::exists(folder / file, error) && ElfKind(folder / file) == own_kind) {
      return folder / file;
    }
  }
  return {};
}

struct Registration {
  std::filesystem::path folder;
  std::filesystem::path sqlite_driver;
};

const Registration& Registered() {
  static const Registration registration = [] {
    Registration r;
    // One folder per process and left behind on purpose: the driver manager
    // may read it until the very end of the process. It is a few bytes in /tmp.
    r.folder = std::filesystem::temp_directory_path() /
               ("quelvar-odbc-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(r.folder);
    r.sqlite_driver = FindDriver("libsqlite3odbc.so");
    const auto tds = FindDriver("libtdsodbc.so");
    std::ofstream ini(r.folder / "odbcinst.ini", std::ios::trunc);
    if (!r.sqlite_driver.empty()) ini << "[SQLite3]\nDriver=" << r.sqlite_driver.string() << "\n\n";
    if (!tds.empty()) ini << "[FreeTDS]\nDriver=" << tds.string() << "\n\n";
    std::ofstream(r.folder / "odbc.ini", std::ios::trunc);
    setenv("ODBCSYSINI", r.folder.c_str(), 1);
    setenv("ODBCINI", (r.folder / "odbc.ini").c_str(), 1);
    return r;
  }();
  return registration;
}

}  // namespace

std::string UseTestOdbcDrivers() {
  const Registration& r = Registered();
  if (!r.sqlite_driver.empty()) return {};
  const std::string reason =
      "libsqlite3odbc.so not found: install libsqliteodbc (scripts/install-deps.sh)";
  ADD_FAILURE() << reason;
  return reason;
}

#endif

std::u16string SqliteOdbcConnectionString(const std::filesystem::path& database) {
  // NoCreat: a missing file is an error, as with the embedded backend.
  return u"Driver=SQLite3;Database=" + Utf8ToUtf16(database.string()) + u";NoCreat=1;";
}

}  // namespace quelvar::testing
