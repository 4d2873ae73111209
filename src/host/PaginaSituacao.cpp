/*
 * Starts the optional status page from the settings. It seeds the board with the clocks' health
 * read from the database, then starts the HTTP server on that board. A database failure only adds
 * a log line, and the page still starts. A server that will not start is dropped, so `server_`
 * stays empty and Ativa stays false.
 */
#include "host/PaginaSituacao.h"

#include "common/Utf.h"
#include "host/SituacaoRelogios.h"
#include "host/settings/Settings.h"

namespace quelvar::host {

PaginaSituacao::PaginaSituacao(const std::filesystem::path& pasta) : pasta_(pasta) {}

std::vector<std::u16string> PaginaSituacao::Inicia() {
  const ProfileFile ini = SettingsFile(pasta_);
  const StatusPageConfig config = ReadStatusPageConfig(ini);
  // Zero or a negative port means the page is off, and no line is logged.
  if (config.porta <= 0) return {};
  std::vector<std::u16string> linhas;
  // For example, portastatus=70000 gives one line and no server.
  if (config.porta > 65535) {
    return {u"Página de situação não iniciada: portastatus=" + ToU16(config.porta) +
            u" não é uma porta válida (1 a 65535)"};
  }
  const std::u16string endereco = config.endereco.empty() ? u"127.0.0.1" : config.endereco;
  // The health as the last passes left it, until this run's first pass
  // publishes its own; the page starts even when the database cannot be read.
  try {
    const ConnectionConfig conexao = ReadConnectionConfig(ini, pasta_);
    db::Connection connection;
    connection.Settings = conexao.conexao;
    connection.Connect();
    // The board holds this snapshot only until the first pass publishes its own.
    board_.Publish(LeSituacaoRelogios(connection, conexao.BancoAFD, ReadFalhasAlerta(ini),
                                      ReadTempoSinc(ini)));
  } catch (const std::exception& e) {
    linhas.push_back(u"Situação dos relógios não lida: " + MessageOf(e));
  }
  auto server = std::make_unique<health::StatusServer>(board_);
  if (!server->Start(Utf16ToUtf8(endereco), config.porta)) {
    const std::u16string falha = U16(server->Failure());
    linhas.push_back(u"Página de situação não iniciada: não foi possível usar " + endereco + u":" +
                     ToU16(config.porta) +
                     (falha.empty() ? u" (porta em uso ou endereço inexistente)" : u": " + falha));
    return linhas;
  }
  // Kept only after Start succeeds; on failure the server is destroyed when the method returns.
  server_ = std::move(server);
  linhas.push_back(u"Página de situação em http://" + endereco + u":" + ToU16(config.porta) + u"/");
  return linhas;
}

}  // namespace quelvar::host
