/*
 * Finds the folder that holds SISTEMA.INI and describes that file for messages.
 * ResolveSettingsFolder takes the registry folder as an argument and tries, in turn, --dir, the
 * environment, that folder, an installed Linux layout and the executable's folder, stopping at the
 * first that applies.
 */
#include "host/settings/SettingsFolder.h"

#include <fstream>
#include <system_error>

#ifdef _WIN32
#include "common/WinApi.h"
#endif

namespace quelvar::host {

std::filesystem::path InstalledFolder(std::u16string_view key) {
#ifdef _WIN32
  const std::wstring chave(key.begin(), key.end());
  const std::wstring valor(kValorPasta,
                           kValorPasta + std::char_traits<char16_t>::length(kValorPasta));
  HKEY aberta = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                    &aberta) != ERROR_SUCCESS) {
    // A key that is missing or cannot be opened for reading gives an empty path.
    return {};
  }
  // The size first: a folder name may be as long as the file system allows.
  // A REG_EXPAND_SZ value passes as REG_SZ once expanded (asking for
  // REG_EXPAND_SZ itself would refuse the expansion).
  const DWORD tipos = RRF_RT_REG_SZ;
  std::wstring pasta;
  DWORD bytes = 0;
  if (RegGetValueW(aberta, nullptr, valor.c_str(), tipos, nullptr, nullptr, &bytes) ==
          ERROR_SUCCESS &&
      bytes >= sizeof(wchar_t)) {
    pasta.assign(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(aberta, nullptr, valor.c_str(), tipos, nullptr, pasta.data(), &bytes) !=
        ERROR_SUCCESS) {
      bytes = 0;
    }
    pasta.resize(bytes / sizeof(wchar_t));
  }
  RegCloseKey(aberta);
  while (!pasta.empty() && pasta.back() == L'\0') pasta.pop_back();
  return std::filesystem::path(pasta);
#else
  (void)key;
  return {};
#endif
}

bool IsInstalledExecutable(const std::filesystem::path& executable) {
#ifdef _WIN32
  (void)executable;
  return false;
#else
  const std::filesystem::path bin = executable.parent_path();
  // For example, /usr/bin/quelvar is checked for /usr/share/quelvar/SISTEMA.INI.exemplo; a program
  // outside a bin folder is never taken as installed.
  if (executable.empty() || bin.filename() != "bin") return false;
  std::error_code erro;
  return std::filesystem::is_regular_file(
      bin.parent_path() / "share" / "quelvar" / "SISTEMA.INI.exemplo", erro);
#endif
}

std::filesystem::path ResolveSettingsFolder(std::string_view dir_option, const char* environment,
                                            const std::filesystem::path& installed_folder,
                                            const std::filesystem::path& executable) {
  const auto absoluta = [](const std::filesystem::path& pasta) {
    std::error_code erro;
    const std::filesystem::path caminho = std::filesystem::absolute(pasta, erro);
    // When the absolute form cannot be built, the folder is used as given.
    return erro ? pasta : caminho;
  };
  if (!dir_option.empty()) return absoluta(std::filesystem::path(dir_option));
  if (environment && *environment) return absoluta(std::filesystem::path(environment));
  if (!installed_folder.empty()) return absoluta(installed_folder);
  if (IsInstalledExecutable(executable)) return kPastaServicoLinux;
  // The executable's folder is used as its path stands, without conversion.
  if (!executable.empty()) return executable.parent_path();
  std::error_code erro;
  // With no executable path, the current folder is used; if that fails too, the error_code form of
  // current_path gives an empty path.
  return std::filesystem::current_path(erro);
}

std::u16string DescribeSettingsFile(const ProfileFile& ini) {
  const std::u16string caminho = ini.Path().u16string();
  std::error_code erro;
  if (!std::filesystem::exists(ini.Path(), erro)) {
    // A folder that cannot be searched hides the file as well as a missing one.
    return caminho + (erro ? u", sem permissão de leitura" : u", arquivo inexistente");
  }
  // The file exists but cannot be opened, for example for lack of read rights.
  if (!std::ifstream(ini.Path())) return caminho + u", sem permissão de leitura";
  return caminho;
}

}  // namespace quelvar::host
