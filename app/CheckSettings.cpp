#include "CheckSettings.h"

#include <climits>

#include "common/Utf.h"
#include "external/sdk/SdkSelection.h"
#include "external/sdk/simulator/CheckDigits.h"
#include "host/Settings.h"

namespace quelvar::app {
namespace {

using Result = CheckItem::Result;

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::u16string ValidSdks() {
#ifdef _WIN32
  return u"simulador, com";
#else
  return u"simulador";
#endif
}

struct IntegerKey {
  std::u16string_view key;
  std::int32_t padrao;
  std::u16string_view exemplo;
};

// An integer key the file gives but the reading rules do not take: the run
// silently uses the default, which is never what its author meant.
void CheckIntegers(const host::ProfileFile& ini, std::vector<CheckItem>& items) {
  const IntegerKey keys[] = {
      {u"temposinc", host::kTempoSincPadrao, u"temposinc=10"},
      {u"debug", 0, u"debug=1"},
      {u"falhasalerta", host::kFalhasAlertaPadrao, u"falhasalerta=3"},
      {u"portastatus", 0, u"portastatus=8080"},
      {u"tempolimitesql", db::ConnectionSettings::kTempoLimiteSqlPadrao, u"tempolimitesql=60"},
  };
  for (const auto& k : keys) {
    const std::u16string name(k.key);
    if (!ini.HasKey(host::kSecaoConfig, k.key)) {
      items.push_back({name, Result::kInfo, u"ausente: usado o padrão " + ToU16(k.padrao)});
      continue;
    }
    // Two different defaults give the same result only for a value read.
    const bool lido = ini.ReadInteger(host::kSecaoConfig, k.key, INT32_MIN) ==
                      ini.ReadInteger(host::kSecaoConfig, k.key, INT32_MAX);
    const std::u16string valor = ini.ReadString(host::kSecaoConfig, k.key, u"");
    if (!lido) {
      items.push_back({name, Result::kError,
                       u"\"" + valor + u"\" não é um número inteiro: usado o padrão " +
                           ToU16(k.padrao) + u". Escreva só algarismos, por exemplo " +
                           std::u16string(k.exemplo)});
    } else {
      items.push_back({name, Result::kOk, valor});
    }
  }
}

void CheckSdk(const std::filesystem::path& folder, const host::ProfileFile& ini,
              std::vector<CheckItem>& items) {
  const host::SdkConfig config = host::ReadSdkConfig(ini);
  if (config.sdk.empty()) {
    items.push_back({u"sdk", Result::kError,
                     u"vazio: nenhum relógio será atendido. Valores válidos: " + ValidSdks()});
    return;
  }
  const sdk::SdkSelection selection = host::SelectSdkFromSettings(folder);
  if (selection.problem.empty()) {
    items.push_back(
        {u"sdk", Result::kOk,
         config.sdk + (config.frota.empty() ? u"" : u", frota " + config.frota.u16string())});
    return;
  }
  const bool nome_conhecido = SameName(config.sdk, u"simulador") || SameName(config.sdk, u"com");
  if (!nome_conhecido) {
    items.push_back(
        {u"sdk", Result::kError,
         u"\"" + config.sdk + u"\" não é um SDK conhecido. Valores válidos: " + ValidSdks()});
  } else {
    items.push_back({u"sdk", Result::kError, config.sdk + u": " + U16(selection.problem)});
  }
}

void CheckCpf(const host::ProfileFile& ini, std::vector<CheckItem>& items) {
  if (!ini.HasKey(host::kSecaoConfig, u"cpfpadrao")) {
    items.push_back({u"cpfpadrao", Result::kInfo,
                     u"ausente: usado o padrão " + std::u16string(host::kCpfPadrao)});
    return;
  }
  const std::u16string cpf = host::ReadCpfPadrao(ini);
  if (cpf.empty()) {
    items.push_back({u"cpfpadrao", Result::kError,
                     u"vazio: todo relógio recusará a comunicação com \"Informe um CPF "
                     u"válido!\". Informe o CPF do operador, 11 algarismos sem pontos nem "
                     u"traço, ou apague a linha para usar o padrão"});
  } else if (!sdk::simulator::AllDigits(cpf) || cpf.size() != 11) {
    items.push_back({u"cpfpadrao", Result::kError,
                     u"\"" + cpf +
                         u"\" não tem exatamente 11 algarismos: escreva o CPF sem "
                         u"pontos, traço nem espaços"});
  } else if (!sdk::simulator::IsCpf(cpf)) {
    items.push_back({u"cpfpadrao", Result::kError,
                     cpf + u": dígitos verificadores inválidos; confira o número do CPF"});
  } else {
    items.push_back({u"cpfpadrao", Result::kOk, cpf});
  }
}

}  // namespace

std::vector<CheckItem> CheckSettingsFile(const std::filesystem::path& folder) {
  std::vector<CheckItem> items;
  const host::ProfileFile ini = host::SettingsFile(folder);
  if (!std::filesystem::exists(ini.Path())) {
    items.push_back({u"Seção [config]", Result::kError,
                     u"arquivo " + ini.Path().u16string() + u" não encontrado"});
  } else {
    const auto sections = ini.Sections();
    bool found = false;
    std::u16string others;
    for (const auto& name : sections) {
      if (SameName(name, host::kSecaoConfig)) {
        found = true;
      } else {
        others += (others.empty() ? u"[" : u", [") + name + u"]";
      }
    }
    if (found) {
      items.push_back({u"Seção [config]", Result::kOk, u"encontrada"});
    } else {
      items.push_back(
          {u"Seção [config]", Result::kError,
           (others.empty() ? u"não encontrada: o arquivo não tem seções"
                           : u"não encontrada; o arquivo tem " + others) +
               u". Todas as chaves ficam sob a linha [config]: renomeie a seção para [config]"});
    }
  }
  CheckIntegers(ini, items);
  CheckCpf(ini, items);
  CheckSdk(folder, ini, items);
  return items;
}

}  // namespace quelvar::app
