#include "CheckStatusPage.h"

#include <string>

#include "common/Utf.h"
#include "health/StatusBoard.h"
#include "health/StatusServer.h"
#include "host/settings/Settings.h"

namespace quelvar::app {
namespace {

using Result = CheckItem::Result;

constexpr std::int32_t kMaiorPorta = 65535;

// Binds address:port with the page's server and lets it go at once. False,
// with the system's words in `failure` when it had any, when it cannot.
bool CanServe(const std::u16string& address, int port, std::u16string& failure) {
  const health::StatusBoard board;
  health::StatusServer server(board);
  const bool served = server.Start(Utf16ToUtf8(address), port);
  failure = U16(server.Failure());
  return served;
}

}  // namespace

std::vector<CheckItem> CheckStatusPage(const host::ProfileFile& ini) {
  std::vector<CheckItem> items;
  const host::StatusPageConfig config = host::ReadStatusPageConfig(ini);
  const std::u16string endereco = config.endereco.empty() ? u"127.0.0.1" : config.endereco;
  const std::u16string porta = ToU16(config.porta);
  const bool endereco_escrito = ini.HasKey(host::kSecaoConfig, u"enderecostatus");
  if (config.porta == 0) {
    items.push_back({u"portastatus", Result::kOk, u"0, sem página de situação"});
    if (endereco_escrito) {
      items.push_back({u"enderecostatus", Result::kWarning,
                       u"ignorado: sem portastatus não há página de situação"});
    }
    return items;
  }
  if (config.porta < 0 || config.porta > kMaiorPorta) {
    items.push_back({u"portastatus", Result::kWarning,
                     porta + u" não é uma porta (1 a 65535): a página de situação não será "
                             u"aberta. Escreva por exemplo portastatus=8080"});
    return items;
  }
  // Any free port on the address tells the address apart from the port.
  std::u16string falha;
  if (!CanServe(endereco, 0, falha)) {
    items.push_back({u"enderecostatus", Result::kWarning,
                     u"\"" + endereco +
                         u"\" não é um endereço desta máquina: a página de situação não será "
                         u"aberta. Use 127.0.0.1 (só esta máquina) ou 0.0.0.0 (a rede)" +
                         (falha.empty() ? u"" : u" (" + falha + u")")});
    return items;
  }
  if (endereco_escrito) items.push_back({u"enderecostatus", Result::kOk, endereco});
  if (!CanServe(endereco, config.porta, falha)) {
    // The system's words tell a port in use from a URL this account may
    // not register (Windows: only an administrator, or a reservation).
    items.push_back({u"portastatus", Result::kWarning,
                     porta + u" já está em uso em " + endereco +
                         u" (outro programa, ou o quelvar em execução): a página de situação "
                         u"não será aberta. Escolha outra porta" +
                         (falha.empty() ? u"" : u" (" + falha + u")")});
  } else {
    items.push_back({u"portastatus", Result::kOk, u"http://" + endereco + u":" + porta + u"/"});
  }
  return items;
}

}  // namespace quelvar::app
