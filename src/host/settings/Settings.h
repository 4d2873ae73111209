#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "external/database/Session.h"
#include "external/sdk/SdkSelection.h"
#include "host/settings/ProfileFile.h"

namespace quelvar::host {

// The settings file and its keys, for the main window and for every command
// that works on the same folder. Every key lies in the section "config".
inline constexpr std::u16string_view kSecaoConfig = u"config";
inline constexpr const char* kArquivoIni = "SISTEMA.INI";

// The operator CPF sent with every clock operation when `cpfpadrao` is
// absent: 284.613.570-35, a number with valid check digits that belongs to
// no one we know of.
inline constexpr std::u16string_view kCpfPadrao = u"28461357035";
inline constexpr std::int32_t kTempoSincPadrao = 10;
inline constexpr std::int32_t kDiasLogPadrao = 90;

// Every key a run reads from [config], as the settings documentation lists
// them: any other key in the section is a mistake nothing reports at run time.
inline constexpr std::u16string_view kChavesConfig[] = {
    u"temposinc",    u"cpfpadrao",
    u"debug",        u"HostName",
    u"Database",     u"User",
    u"Password",     u"Protocol",
    u"databaseAFD",  u"driverODBC",
    u"sdk",          u"frota",
    u"sdkProgID",    u"relogiossimultaneos",
    u"falhasalerta", u"comandoalerta",
    u"portastatus",  u"enderecostatus",
    u"diaslog",      u"tempolimitesql",
};

// The reader of folder/SISTEMA.INI. A missing file gives every default.
ProfileFile SettingsFile(const std::filesystem::path& folder);

// What a pass applies before it connects (read afresh at every pass).
struct ConnectionConfig {
  db::ConnectionSettings conexao;  // Password already decoded from Base64
  bool ModoDebug = false;          // `debug` read as an integer, non-zero
  std::u16string BancoAFD;         // `databaseAFD`, default "halvoret_afd"
};
// For the protocol "sqlite" a relative `Database` counts from the folder of
// the settings file, as the fleet file does; every other value goes to the
// connection as written (the password after its Base64 decoding).
ConnectionConfig ReadConnectionConfig(const ProfileFile& ini);
// The same, with relative database files counted from `folder`.
ConnectionConfig ReadConnectionConfig(const ProfileFile& ini, const std::filesystem::path& folder);

// `relogiossimultaneos`: how many clocks a pass serves at once, default 4;
// 1 serves them one after another on the main thread, in the list's order.
inline constexpr std::int32_t kRelogiosSimultaneosPadrao = 4;
inline constexpr std::int32_t kRelogiosSimultaneosMaximo = 64;
std::int32_t ReadRelogiosSimultaneos(const ProfileFile& ini);

// `temposinc` (default 10) and `cpfpadrao` (default kCpfPadrao).
std::int32_t ReadTempoSinc(const ProfileFile& ini);
std::u16string ReadCpfPadrao(const ProfileFile& ini);
// `diaslog`: days of daily log files kept (default kDiasLogPadrao); 0 or less
// keeps them all.
std::int32_t ReadDiasLog(const ProfileFile& ini);

// Clock health and its alerts: `falhasalerta` (failed passes in a row that
// make a clock "failing", default 3, at least 1) and `comandoalerta` (the
// command run on each alert, empty: none).
inline constexpr std::int32_t kFalhasAlertaPadrao = 3;
std::int32_t ReadFalhasAlerta(const ProfileFile& ini);
std::u16string ReadComandoAlerta(const ProfileFile& ini);

// The status page: `portastatus` (0 or absent: off) and `enderecostatus`
// (default 127.0.0.1, the page is for this machine unless opened on purpose).
struct StatusPageConfig {
  std::int32_t porta = 0;
  std::u16string endereco;
};
StatusPageConfig ReadStatusPageConfig(const ProfileFile& ini);

// Which SDK the run uses: `sdk` ("simulador"; "com" on Windows), `frota` (the
// simulator's fleet file; a relative path counts from the settings folder)
// and `sdkProgID` (the automation server's name, for "com").
struct SdkConfig {
  std::u16string sdk;
  std::filesystem::path frota;
  std::u16string sdkProgID;
};
SdkConfig ReadSdkConfig(const ProfileFile& ini);

// The SDK factory of the settings in folder, chosen as the main window does.
sdk::SdkSelection SelectSdkFromSettings(const std::filesystem::path& folder);

}  // namespace quelvar::host
