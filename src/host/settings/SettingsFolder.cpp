#include "host/settings/SettingsFolder.h"

#include <fstream>
#include <system_error>

namespace quelvar::host {

bool IsInstalledExecutable(const std::filesystem::path& executable) {
#ifdef _WIN32
  (void)executable;
  return false;
#else
  const std::filesystem::path bin = executable.parent_path();
  if (executable.empty() || bin.filename() != "bin") return false;
  std::error_code erro;
  return std::filesystem::is_regular_file(
      bin.parent_path() / "share" / "quelvar" / "SISTEMA.INI.exemplo", erro);
#endif
}

std::filesystem::path ResolveSettingsFolder(std::string_view dir_option, const char* environment,
                                            const std::filesystem::path& executable) {
  const auto absoluta = [](const std::filesystem::path& pasta) {
    std::error_code erro;
    const std::filesystem::path caminho = std::filesystem::absolute(pasta, erro);
    return erro ? pasta : caminho;
  };
  if (!dir_option.empty()) return absoluta(std::filesystem::path(dir_option));
  if (environment && *environment) return absoluta(std::filesystem::path(environment));
  if (IsInstalledExecutable(executable)) return kPastaServicoLinux;
  if (!executable.empty()) return executable.parent_path();
  std::error_code erro;
  return std::filesystem::current_path(erro);
}

std::u16string DescribeSettingsFile(const ProfileFile& ini) {
  const std::u16string caminho = ini.Path().u16string();
  std::error_code erro;
  if (!std::filesystem::exists(ini.Path(), erro)) {
    // A folder that cannot be searched hides the file as well as a missing one.
    return caminho + (erro ? u", sem permissão de leitura" : u", arquivo inexistente");
  }
  if (!std::ifstream(ini.Path())) return caminho + u", sem permissão de leitura";
  return caminho;
}

}  // namespace quelvar::host
