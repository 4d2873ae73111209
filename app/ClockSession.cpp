/*
 * Sets up one clock window per command from the settings folder. The constructor resolves the
 * clock's address, reading the database for an idrep. It then reads cpfpadrao, selects the SDK and
 * builds the window on the session's own clock, event loop, console application and stderr host.
 * Executa and EnviaEmpresa send the address, the CPF, clock::kChaveMestres and clock::kTempoEspera
 * with every operation. Failed reports the window's Resultado and returns status 1.
 */
#include "ClockSession.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "host/pass/ListaRelogios.h"
#include "host/settings/Settings.h"

namespace quelvar::app {

void StderrClockHost::Gravalog(std::u16string_view Entrada) {
  std::cerr << Utf16ToUtf8(Entrada) << '\n';
}

namespace {

// The address and port of the clock list's row for address.idrep; an address
// without idrep as given.
ClockAddress Resolve(const std::filesystem::path& settings_folder, ClockAddress address) {
  // Without an idrep, --ip and --port are used as given and no database is opened.
  if (address.idrep.empty()) return address;
  db::Connection conexao;
  conexao.Settings = host::ReadConnectionConfig(host::SettingsFile(settings_folder)).conexao;
  std::optional<collect::ClockRow> row;
  // A failure to connect and a failure of the lookup both become one runtime_error naming the
  // idrep. ClockCommands prints it and returns status 2.
  try {
    conexao.Connect();
    row = host::ProcuraRelogio(conexao, Utf8ToUtf16(address.idrep));
  } catch (const std::exception& e) {
    throw std::runtime_error("o endereço do relógio " + address.idrep +
                             " não pôde ser lido de tbrep: " + e.what());
  }
  if (!row) {
    throw std::runtime_error("nenhum relógio ativo com o identificador " + address.idrep +
                             " na lista de relógios (tbrep, modelo QUELVAR671, ativo, "
                             "não coletado localmente)");
  }
  // Only ip and port are replaced; idrep stays for the record.
  address.ip = Utf16ToUtf8(row->ip);
  address.port = row->portaip;
  return address;
}

}  // namespace

// Members are built in declaration order: address_, cpf_, sdk_, the clock, loop and application,
// host_, then janela_. This way a wrong --rep fails before the SDK is selected, and the window's
// references are live when it is built.
ClockSession::ClockSession(const std::filesystem::path& settings_folder, ClockAddress address)
    : address_(Resolve(settings_folder, std::move(address))),
      cpf_(host::ReadCpfPadrao(host::SettingsFile(settings_folder))),
      sdk_(host::SelectSdkFromSettings(settings_folder)),
      janela_(host_, *sdk_.factory, application_) {
  // An empty `problem` means the selected SDK is usable.
  if (!sdk_.problem.empty()) {
    throw std::runtime_error("o SDK dos relógios não pode ser usado: " + sdk_.problem);
  }
}

bool ClockSession::Executa(Operacao operacao) {
  // Calls the chosen member function on the window. The key is copied into a std::u16string
  // because Operacao takes every text by value.
  return (janela_.*operacao)(Utf8ToUtf16(address_.ip), address_.port, cpf_,
                             std::u16string(clock::kChaveMestres), clock::kTempoEspera);
}

bool ClockSession::EnviaEmpresa(std::u16string nome, std::u16string local, std::u16string tipo,
                                std::u16string documento, std::u16string cei) {
  return janela_.EnviaEmpresa(Utf8ToUtf16(address_.ip), address_.port, cpf_,
                              std::u16string(clock::kChaveMestres), std::move(nome),
                              std::move(local), std::move(tipo), std::move(documento),
                              std::move(cei), clock::kTempoEspera);
}

std::string ClockSession::Where() const {
  return address_.ip + ":" + std::to_string(address_.port);
}

int ClockSession::Failed(const std::string& what) const {
  // Resultado holds the window's answer to the last operation. When it is empty, a fixed text
  // takes its place.
  const std::string resultado = Utf16ToUtf8(janela_.Resultado);
  std::cerr << "quelvar: " << what << " falhou em " << Where() << ": "
            << (resultado.empty() ? "o relógio respondeu com um código de falha sem nome"
                                  : resultado)
            << '\n';
  return kExitClockFailed;
}

}  // namespace quelvar::app
