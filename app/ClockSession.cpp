#include "ClockSession.h"

#include <iostream>
#include <stdexcept>

#include "common/Utf.h"
#include "host/Settings.h"

namespace quelvar::app {

void StderrClockHost::Gravalog(std::u16string_view Entrada) {
  std::cerr << Utf16ToUtf8(Entrada) << '\n';
}

ClockSession::ClockSession(const std::filesystem::path& settings_folder, ClockAddress address)
    : address_(std::move(address)),
      cpf_(host::ReadCpfPadrao(host::SettingsFile(settings_folder))),
      sdk_(host::SelectSdkFromSettings(settings_folder)),
      janela_(host_, *sdk_.factory, application_) {
  if (!sdk_.problem.empty()) {
    throw std::runtime_error("the clock SDK of " +
                             Utf16ToUtf8(host::SettingsFile(settings_folder).Path().u16string()) +
                             " cannot be used: " + sdk_.problem);
  }
}

bool ClockSession::Executa(Operacao operacao) {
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
  const std::string resultado = Utf16ToUtf8(janela_.Resultado);
  std::cerr << "quelvar: " << what << " failed on " << Where() << ": "
            << (resultado.empty() ? "the clock answered with an unnamed failure code" : resultado)
            << '\n';
  return kExitClockFailed;
}

}  // namespace quelvar::app
