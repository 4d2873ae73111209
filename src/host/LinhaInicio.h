#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvar::host {

// The activity log's first line of a run, so that a log read months later
// says what was running and on what: the version, the settings file (and
// whether it exists), the protocol and database (for the ODBC protocols the
// connection string as the driver gets it, passwords masked), the SDK, the
// clocks served at once and the moment of the first pass. Reads the settings
// in `pasta`; never throws.
// Which database the settings in `pasta` name, as the first line says it:
// the protocol, the database (never the password) and the AFD database.
// Never throws.
std::u16string DescricaoBanco(const std::filesystem::path& pasta);

std::u16string LinhaInicio(const std::filesystem::path& pasta, std::u16string_view versao,
                           std::chrono::system_clock::time_point primeira_passagem);

}  // namespace quelvar::host
