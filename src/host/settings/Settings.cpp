/*
 * Turns the keys of the [config] section of SISTEMA.INI into the values a run uses, each reader
 * applying its own default and bounds. The underlying reader reads the file again at every call,
 * so a value edited between passes counts from its next read. A relative SQLite database and a
 * relative fleet file are anchored to the settings folder, so the result does not depend on the
 * folder the run started from.
 */
#include "host/settings/Settings.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "host/settings/Base64.h"
#include "host/settings/SettingsFolder.h"

namespace quelvar::host {

ProfileFile SettingsFile(const std::filesystem::path& folder) {
  return ProfileFile(folder / kArquivoIni);
}

namespace {

bool IsSqlite(std::u16string_view protocol) {
  return EqualsIgnoringAsciiCase(protocol, u"sqlite");
}

// A database file named relative to the settings folder, so that the run
// does not depend on the folder it was started from. URIs ("file:...") and
// absolute paths stay as written.
std::u16string AnchoredDatabase(const std::u16string& database,
                                const std::filesystem::path& folder) {
  // An empty name stays empty instead of becoming the folder itself.
  if (database.empty() || database.starts_with(u"file:")) return database;
  const std::filesystem::path path(database);
  if (path.is_absolute()) return database;
  // For example, folder /srv/q and "dados/ponto.db" give "/srv/q/dados/ponto.db".
  return (folder / path).u16string();
}

}  // namespace

ConnectionConfig ReadConnectionConfig(const ProfileFile& ini) {
  // A settings path with no folder part has an empty parent, and an empty folder joined to a
  // relative name leaves that name relative.
  return ReadConnectionConfig(ini, ini.Path().parent_path());
}

ConnectionConfig ReadConnectionConfig(const ProfileFile& ini, const std::filesystem::path& folder) {
  ConnectionConfig config;
  // Any non-zero integer turns debug on: "2" does, while "sim" is not an integer and falls back to
  // 0.
  config.ModoDebug = ini.ReadInteger(kSecaoConfig, u"debug", 0) != 0;
  config.conexao.HostName = ini.ReadString(kSecaoConfig, u"HostName", u"");
  config.conexao.Database = ini.ReadString(kSecaoConfig, u"Database", u"");
  config.conexao.User = ini.ReadString(kSecaoConfig, u"User", u"");
  config.conexao.Password = DecodeBase64Text(ini.ReadString(kSecaoConfig, u"Password", u""));
  config.conexao.Protocol = ini.ReadString(kSecaoConfig, u"Protocol", u"ado");
  // This runs only after Protocol is known, because only for SQLite does Database name a file.
  if (IsSqlite(config.conexao.Protocol)) {
    config.conexao.Database = AnchoredDatabase(config.conexao.Database, folder);
  }
  config.conexao.DriverODBC = ini.ReadString(kSecaoConfig, u"driverODBC", u"");
  // 0 turns the limit off; a negative value is taken for a typo, not for that.
  const std::int32_t limite = ini.ReadInteger(kSecaoConfig, u"tempolimitesql",
                                              db::ConnectionSettings::kTempoLimiteSqlPadrao);
  // For example, -5 gives the default again, while 0 passes through.
  config.conexao.TempoLimiteSql =
      limite < 0 ? db::ConnectionSettings::kTempoLimiteSqlPadrao : limite;
  config.BancoAFD = ini.ReadString(kSecaoConfig, u"databaseAFD", u"halvoret_afd");
  // Origem carries the file's path, and why nothing could be read when that is so, for messages
  // about this connection.
  config.conexao.Origem = DescribeSettingsFile(ini);
  return config;
}

std::int32_t ReadTempoSinc(const ProfileFile& ini) {
  return ini.ReadInteger(kSecaoConfig, u"temposinc", kTempoSincPadrao);
}

std::int32_t ReadRelogiosSimultaneos(const ProfileFile& ini) {
  // Each clock served at once holds a thread and a database connection: a
  // typo must not ask for thousands of either.
  const std::int32_t valor =
      ini.ReadInteger(kSecaoConfig, u"relogiossimultaneos", kRelogiosSimultaneosPadrao);
  // A missing or non-integer value gives the default 4; 0 becomes 1 and 500 becomes 64.
  return std::clamp(valor, 1, kRelogiosSimultaneosMaximo);
}

std::u16string ReadCpfPadrao(const ProfileFile& ini) {
  return ini.ReadString(kSecaoConfig, u"cpfpadrao", kCpfPadrao);
}

std::int32_t ReadFalhasAlerta(const ProfileFile& ini) {
  const std::int32_t falhas = ini.ReadInteger(kSecaoConfig, u"falhasalerta", kFalhasAlertaPadrao);
  // At least one failure: 0 and -3 both give 1.
  return falhas < 1 ? 1 : falhas;
}

std::u16string ReadComandoAlerta(const ProfileFile& ini) {
  return ini.ReadString(kSecaoConfig, u"comandoalerta", u"");
}

StatusPageConfig ReadStatusPageConfig(const ProfileFile& ini) {
  StatusPageConfig config;
  config.porta = ini.ReadInteger(kSecaoConfig, u"portastatus", 0);
  config.endereco = ini.ReadString(kSecaoConfig, u"enderecostatus", u"127.0.0.1");
  return config;
}

std::int32_t ReadDiasLog(const ProfileFile& ini) {
  return ini.ReadInteger(kSecaoConfig, u"diaslog", kDiasLogPadrao);
}

SdkConfig ReadSdkConfig(const ProfileFile& ini) {
  SdkConfig config;
  config.sdk = ini.ReadString(kSecaoConfig, u"sdk", u"");
  const std::u16string frota = ini.ReadString(kSecaoConfig, u"frota", u"");
  if (!frota.empty()) {
    const std::filesystem::path path(frota);
    // The path is anchored to the settings file's own folder, not to a folder passed in as
    // ReadConnectionConfig allows; an empty frota stays an empty path.
    config.frota = path.is_absolute() ? path : ini.Path().parent_path() / path;
  }
  config.sdkProgID = ini.ReadString(kSecaoConfig, u"sdkProgID", u"");
  return config;
}

sdk::SdkSelection SelectSdkFromSettings(const std::filesystem::path& folder) {
  const SdkConfig config = ReadSdkConfig(SettingsFile(folder));
  // Each SettingsFile call builds a fresh reader of the same path; the description tells which
  // file the SDK settings came from.
  return sdk::SelectSdk(config.sdk, config.frota, config.sdkProgID,
                        DescribeSettingsFile(SettingsFile(folder)));
}

}  // namespace quelvar::host
