/*
 * Finds the folder of the running executable: from its module path on Windows, from the
 * /proc/self/exe link elsewhere, and the current directory when either fails.
 */
#include "host/ExecutableFolder.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvar::host {

std::filesystem::path ExecutableFolder() {
  std::error_code error;
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means the path was cut off, so it falls through to the
  // current directory.
  if (length > 0 && length < buffer.size()) {
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
  }
#else
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return executable.parent_path();
#endif
  return std::filesystem::current_path(error);
}

}  // namespace quelvar::host
