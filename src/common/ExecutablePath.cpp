/*
 * Finds the running executable from the module file name on Windows or from /proc/self/exe
 * elsewhere, and falls back to the current folder for its folder.
 */
#include "common/ExecutablePath.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include "common/WinApi.h"
#endif

namespace quelvar {

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means the name was cut short, so it is treated as unknown.
  if (length > 0 && length < buffer.size()) {
    buffer.resize(length);
    return std::filesystem::path(buffer);
  }
#else
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return executable;
#endif
  return {};
}

std::filesystem::path ExecutableFolder() {
  const auto executable = ExecutablePath();
  if (!executable.empty()) return executable.parent_path();
  std::error_code error;
  return std::filesystem::current_path(error);
}

}  // namespace quelvar
