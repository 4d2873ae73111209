#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/settings/ProfileFile.h"

namespace quelvar::host {

// The environment variable that names the settings folder when the command
// line does not.
inline constexpr const char* kVariavelPasta = "QUELVAR_DIR";

// The folder the Linux package gives the service (its unit, postinst and the
// system user's home): packaging/linux.
inline constexpr const char* kPastaServicoLinux = "/var/lib/quelvar";

// Where the Windows installer records the folder it installed to, so that an
// administrator's prompt finds the service's settings without --dir:
// HKEY_LOCAL_MACHINE\Software\Quelvar, value "Pasta" (in the 32-bit view of
// the registry, where the installer writes, whichever build reads it).
inline constexpr const char16_t* kChaveInstalacao = u"Software\\Quelvar";
inline constexpr const char16_t* kValorPasta = u"Pasta";

// The folder recorded under HKEY_LOCAL_MACHINE\`key`, value "Pasta"; empty
// when the key or value is missing or not a text, and always outside Windows.
std::filesystem::path InstalledFolder(std::u16string_view key = kChaveInstalacao);

// Whether `executable` is an installed copy: `<prefix>/bin/quelvar` with the
// package's example settings in `<prefix>/share/quelvar/`, as the Debian
// package and `cmake --install` lay them out. Never on Windows, whose
// installer keeps the settings beside the program.
bool IsInstalledExecutable(const std::filesystem::path& executable);

// Where SISTEMA.INI and the log files are, first match wins: the folder given
// with --dir (`dir_option`); the environment variable QUELVAR_DIR
// (`environment`, null or empty when unset); the folder the Windows installer
// recorded (`installed_folder`, InstalledFolder(); empty when none); for an
// installed executable the service's folder /var/lib/quelvar; otherwise the
// executable's own folder. A relative folder counts from the current one.
std::filesystem::path ResolveSettingsFolder(std::string_view dir_option, const char* environment,
                                            const std::filesystem::path& installed_folder,
                                            const std::filesystem::path& executable);

// The settings file for messages about a setting it lacks: its path, and why
// nothing was read from it when that is so ("arquivo inexistente", "sem
// permissão de leitura"), so that an administrator sees at once which file
// the command read and whether it is the one meant.
std::u16string DescribeSettingsFile(const ProfileFile& ini);

}  // namespace quelvar::host
