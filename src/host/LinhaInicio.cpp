/*
 * Turns the settings file in pasta into readable text for the log. DescricaoBanco gives the
 * database part alone; LinhaInicio gives the whole start line, with the database, the SDK, the
 * number of simultaneous clocks and the time of the first pass. Both catch any std::exception from
 * reading the settings and put its message into the returned text instead of throwing.
 */
#include "host/LinhaInicio.h"

#include "common/Utf.h"
#include "external/database/odbc/OdbcConnectionString.h"
#include "external/database/odbc/OdbcDrivers.h"
#include "host/log/LogLine.h"
#include "host/settings/Settings.h"

namespace quelvar::host {
namespace {

// Never the password: for the ODBC protocols the string is masked after
// User and Password were merged into it; an unknown protocol's Database is
// not shown at all, as nothing says what it holds.
std::u16string DescreveBanco(const ConnectionConfig& config) {
  const db::ConnectionSettings& conexao = config.conexao;
  const auto protocolo = [&](std::u16string_view nome) {
    return db::SameKeyword(conexao.Protocol, nome);
  };
  std::u16string texto = u"protocolo " + conexao.Protocol;
  if (protocolo(u"sqlite")) {
    texto += u", banco " + conexao.Database;
  } else if (protocolo(u"ado") || protocolo(u"odbc")) {
    // A connection string that cannot be built is described inline, so the rest of the line still
    // appears.
    try {
      texto += u", banco " +
               db::MaskPassword(db::OdbcConnectionStringOf(conexao, db::odbc::DriverFor(conexao)));
    } catch (const std::exception& e) {
      texto += u", banco inválido (" + MessageOf(e) + u")";
    }
  }
  // Any protocol other than sqlite, ado and odbc shows only its name before the AFD database.
  return texto + u", banco AFD " + config.BancoAFD;
}

std::u16string DescreveSdk(const SdkConfig& sdk) {
  // Each optional part is appended only when it is set: with sdk X, no frota and progID Y, the
  // text is "SDK X (Y)".
  if (sdk.sdk.empty()) return u"SDK nenhum";
  std::u16string texto = u"SDK " + sdk.sdk;
  if (!sdk.frota.empty()) texto += u" (frota " + sdk.frota.u16string() + u")";
  if (!sdk.sdkProgID.empty()) texto += u" (" + sdk.sdkProgID + u")";
  return texto;
}

}  // namespace

std::u16string DescricaoBanco(const std::filesystem::path& pasta) {
  try {
    return DescreveBanco(ReadConnectionConfig(SettingsFile(pasta)));
  } catch (const std::exception& e) {
    return u"banco não lido (" + MessageOf(e) + u")";
  }
}

std::u16string LinhaInicio(const std::filesystem::path& pasta, std::u16string_view versao,
                           std::chrono::system_clock::time_point primeira_passagem) {
  try {
    const ProfileFile ini = SettingsFile(pasta);
    std::error_code erro;
    // The error_code form makes a path that cannot be checked count as absent instead of throwing.
    const bool existe = std::filesystem::exists(ini.Path(), erro);
    // The log line's own stamp, without its separator: "hh:nn:ss".
    const std::u16string hora = FormatLogLine(primeira_passagem, u"").substr(0, 8);
    return u"Comunicação Quelvar " + std::u16string(versao) + u" iniciado: configuração " +
           ini.Path().u16string() + (existe ? u"" : u" (ausente: valores padrão)") + u"; " +
           DescreveBanco(ReadConnectionConfig(ini)) + u"; " + DescreveSdk(ReadSdkConfig(ini)) +
           u"; relógios simultâneos " + ToU16(ReadRelogiosSimultaneos(ini)) +
           u"; primeira passagem às " + hora;
  } catch (const std::exception& e) {
    // Falls back to the version alone, followed by the error's message.
    return u"Comunicação Quelvar " + std::u16string(versao) + u" iniciado (" + MessageOf(e) + u")";
  }
}

}  // namespace quelvar::host
