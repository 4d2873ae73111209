/*
 * Checks the keys of the settings file's [config] section through the same host readers the run
 * uses, and returns one CheckItem per finding. The items come in a fixed order: the section
 * itself, key names, integer keys, the status page when its port parsed, connection keys,
 * cpfpadrao, the SDK and its keys, and the alert command. Each check appends to the shared items
 * list, and CheckIntegers also reports through porta_lida whether CheckStatusPage should run.
 * Values the run replaces with a default or a nearest bound are warnings; values that stop clocks
 * or the connection are errors.
 */
#include "CheckSettings.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "CheckAlertCommand.h"
#include "CheckKeys.h"
#include "CheckStatusPage.h"
#include "collect/IdentificadorSeguro.h"
#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/sdk/SdkSelection.h"
#include "external/sdk/simulator/CheckDigits.h"
#include "host/settings/Base64.h"
#include "host/settings/Settings.h"

namespace quelvar::app {
namespace {

using Result = CheckItem::Result;

// The names must have equal length and equal letters after folding A-Z only; any other character
// must match exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The SDK names shown in messages: the COM SDK is listed only on Windows.
std::u16string ValidSdks() {
#ifdef _WIN32
  return u"simulador, com";
#else
  return u"simulador";
#endif
}

// What the run makes of an integer it could read: nothing to say (kOk), or
// a warning naming the value the run uses instead.
struct Judgement {
  Result result = Result::kOk;
  std::u16string text;
};

Judgement Fine() {
  return {};
}

// One integer key: its name, the default the run falls back to, an example line for the error
// text, and the function judging a value that parsed.
struct IntegerKey {
  std::u16string_view key;
  std::int32_t padrao;
  std::u16string_view exemplo;
  Judgement (*judge)(std::int32_t valor);
};

// A value outside the range the run accepts: it uses the nearest end.
Judgement Clamped(std::int32_t valor, std::int32_t minimo, std::int32_t maximo,
                  std::u16string_view chave) {
  // Inside the range nothing is said; outside it, the nearest bound is reported as used.
  // relogiossimultaneos=0 gives "0 está fora de 1 a …" with 1 used. An upper bound of INT32_MAX
  // means no upper limit, so only "é menos que" is written.
  if (valor >= minimo && valor <= maximo) return Fine();
  const std::int32_t usado = valor < minimo ? minimo : maximo;
  const std::u16string faixa = maximo == INT32_MAX
                                   ? u" é menos que " + ToU16(minimo)
                                   : u" está fora de " + ToU16(minimo) + u" a " + ToU16(maximo);
  return {Result::kWarning, ToU16(valor) + faixa + u": usado " + ToU16(usado) + u". Escreva " +
                                std::u16string(chave) + u"=" + ToU16(usado) + u" se é o que quer"};
}

Judgement TempoSinc(std::int32_t valor) {
  // Below 1 the run waits 1 minute. Above 1440 minutes (24*60) the value is kept but flagged as
  // more than a day.
  if (valor < 1) {
    return {Result::kWarning, ToU16(valor) +
                                  u" é menos que 1 minuto: usado 1 minuto entre o fim de uma "
                                  u"passagem e o início da seguinte. Escreva temposinc=1 ou mais"};
  }
  if (valor > 24 * 60) {
    return {Result::kWarning,
            ToU16(valor) + u" minutos: mais de um dia entre duas passagens; confira o valor"};
  }
  return Fine();
}

Judgement RelogiosSimultaneos(std::int32_t valor) {
  return Clamped(valor, 1, host::kRelogiosSimultaneosMaximo, u"relogiossimultaneos");
}

Judgement FalhasAlerta(std::int32_t valor) {
  return Clamped(valor, 1, INT32_MAX, u"falhasalerta");
}

Judgement DiasLog(std::int32_t valor) {
  // Zero or less keeps the log files forever; this is reported as kOk with a note, not as a
  // warning.
  if (valor <= 0) return {Result::kOk, u"os arquivos diários do log são guardados para sempre"};
  return Fine();
}

Judgement TempoLimiteSql(std::int32_t valor) {
  // A negative limit falls back to the default, while 0 is a deliberate absence of limit and is
  // only explained.
  if (valor < 0) {
    return {Result::kWarning, ToU16(valor) + u" é negativo: usado o padrão de " +
                                  ToU16(db::ConnectionSettings::kTempoLimiteSqlPadrao) +
                                  u" segundos. Escreva tempolimitesql=0 para nenhum limite"};
  }
  if (valor == 0) return {Result::kOk, u"nenhum limite de tempo para as instruções"};
  return Fine();
}

// Range and port in use are told by CheckStatusPage.
Judgement Any(std::int32_t) {
  return Fine();
}

// An integer key the file gives but the reading rules do not take (the run
// silently uses the default, which is never what its author meant), or one
// the run does not use as written. porta_lida: `portastatus` is an integer,
// for the status page's own check.
void CheckIntegers(const host::ProfileFile& ini, std::vector<CheckItem>& items, bool& porta_lida) {
  // The order of this table is the order of the items in the report.
  const IntegerKey keys[] = {
      {u"temposinc", host::kTempoSincPadrao, u"temposinc=10", TempoSinc},
      {u"debug", 0, u"debug=1", Any},
      {u"relogiossimultaneos", host::kRelogiosSimultaneosPadrao, u"relogiossimultaneos=4",
       RelogiosSimultaneos},
      {u"falhasalerta", host::kFalhasAlertaPadrao, u"falhasalerta=3", FalhasAlerta},
      {u"diaslog", host::kDiasLogPadrao, u"diaslog=90", DiasLog},
      {u"portastatus", 0, u"portastatus=8080", Any},
      {u"tempolimitesql", db::ConnectionSettings::kTempoLimiteSqlPadrao, u"tempolimitesql=60",
       TempoLimiteSql},
  };
  porta_lida = false;
  for (const auto& k : keys) {
    const std::u16string name(k.key);
    // A missing key is information with its default; a key that is present, even with an empty
    // value, goes through ParseProfileInteger.
    if (!ini.HasKey(host::kSecaoConfig, k.key)) {
      items.push_back({name, Result::kInfo, u"ausente: usado o padrão " + ToU16(k.padrao)});
      continue;
    }
    const std::u16string valor = ini.ReadString(host::kSecaoConfig, k.key, u"");
    const std::optional<std::int32_t> lido = host::ParseProfileInteger(valor);
    // A value the parser rejects is an error because the run silently uses the default instead;
    // the message quotes the raw text and the key's example line.
    if (!lido) {
      items.push_back({name, Result::kError,
                       u"\"" + valor + u"\" não é um número inteiro: usado o padrão " +
                           ToU16(k.padrao) + u". Escreva só algarismos, por exemplo " +
                           std::u16string(k.exemplo)});
      continue;
    }
    // portastatus gets no item here. Only its successful parse is recorded, for CheckStatusPage.
    if (k.key == u"portastatus") {
      porta_lida = true;
      continue;
    }
    const Judgement judgement = k.judge(*lido);
    // A kOk judgement shows the raw value with any note after it, as "0, nenhum limite…"; other
    // results show only their own text.
    if (judgement.result == Result::kOk) {
      items.push_back(
          {name, Result::kOk, valor + (judgement.text.empty() ? u"" : u", ") + judgement.text});
    } else {
      items.push_back({name, judgement.result, judgement.text});
    }
  }
}

void CheckSdk(const std::filesystem::path& folder, const host::ProfileFile& ini,
              std::vector<CheckItem>& items) {
  const host::SdkConfig config = host::ReadSdkConfig(ini);
  // An empty sdk serves no clock, so there is nothing to select.
  if (config.sdk.empty()) {
    items.push_back({u"sdk", Result::kError,
                     u"vazio: nenhum relógio será atendido. Valores válidos: " + ValidSdks()});
    return;
  }
  // SelectSdkFromSettings returns a problem text when the configured SDK cannot be used; an empty
  // problem means it is ready.
  const sdk::SdkSelection selection = host::SelectSdkFromSettings(folder);
  if (selection.problem.empty()) {
    items.push_back(
        {u"sdk", Result::kOk,
         config.sdk + (config.frota.empty() ? u"" : u", frota " + config.frota.u16string())});
    return;
  }
  // With an unknown name the error is about the name itself; with a known name the selection's own
  // problem text is shown.
  const bool nome_conhecido = SameName(config.sdk, u"simulador") || SameName(config.sdk, u"com");
  if (!nome_conhecido) {
    items.push_back(
        {u"sdk", Result::kError,
         u"\"" + config.sdk + u"\" não é um SDK conhecido. Valores válidos: " + ValidSdks()});
  } else {
    // The simulator's only problem can be its fleet file: name that key.
    const bool simulador = SameName(config.sdk, u"simulador");
    items.push_back({simulador ? u"frota" : u"sdk", Result::kError,
                     config.sdk + u": " + U16(selection.problem)});
  }
}

void CheckCpf(const host::ProfileFile& ini, std::vector<CheckItem>& items) {
  // Without the key the run uses host::kCpfPadrao, which is reported as information.
  if (!ini.HasKey(host::kSecaoConfig, u"cpfpadrao")) {
    items.push_back({u"cpfpadrao", Result::kInfo,
                     u"ausente: usado o padrão " + std::u16string(host::kCpfPadrao)});
    return;
  }
  const std::u16string cpf = host::ReadCpfPadrao(ini);
  // The tests go from coarse to fine: empty, then exactly 11 digits, then the check digits through
  // IsCpf. Each value therefore gets exactly one item.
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

// Why a `Password` is not the Base64 of a text, without a word of the value:
// the check's output goes to terminals, tickets and chat.
std::u16string PasswordProblem(std::u16string_view valor) {
  // Every message ends with how to produce a valid value.
  static constexpr std::u16string_view kComoGravar =
      u". Grave o Base64 dos bytes UTF-8 da senha, por exemplo com: printf '%s' 'a senha' | "
      u"base64";
  // alfabeto counts Base64 letters, preenchimento counts '=' padding and fora counts any other
  // character that is not whitespace. depois_do_preenchimento records a letter seen after a '='.
  // Whitespace is ignored everywhere.
  size_t alfabeto = 0, fora = 0, preenchimento = 0;
  bool depois_do_preenchimento = false;
  for (const char16_t c : valor) {
    const bool base64 = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
    if (base64) {
      ++alfabeto;
      depois_do_preenchimento = depois_do_preenchimento || preenchimento > 0;
    } else if (c == u'=') {
      ++preenchimento;
    } else if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
      ++fora;
    }
  }
  // The tests go from plainest to subtlest; each return names only the kind of problem, never a
  // character of the value.
  if (alfabeto == 0) {
    return u"nenhum caractere do Base64: a senha usada fica vazia" + std::u16string(kComoGravar);
  }
  if (fora > 0) {
    return u"tem caracteres que o Base64 não usa (como @, !, espaço ou letras acentuadas), que "
           u"a leitura pula: parece a senha em texto puro" +
           std::u16string(kComoGravar);
  }
  // Four Base64 letters make three bytes, so a length of 1 mod 4 cannot be decoded: "abcde" fails.
  // Padding must come last, be at most two '=' and complete the group: "ab=" fails with 3
  // characters, while "ab==" passes.
  if (alfabeto % 4 == 1 || depois_do_preenchimento || preenchimento > 2 ||
      (preenchimento > 0 && (alfabeto + preenchimento) % 4 != 0)) {
    return u"o número de caracteres não forma Base64: a senha está incompleta ou em texto puro" +
           std::u16string(kComoGravar);
  }
  // Plain text that happens to be valid Base64 decodes into bytes that are not text. The
  // replacement character U+FFFD, a control character below 0x20 or DEL marks that case.
  const std::u16string texto = host::DecodeBase64Text(valor);
  const bool quebrado = std::any_of(
      texto.begin(), texto.end(), [](char16_t c) { return c == 0xFFFD || c < 0x20 || c == 0x7F; });
  if (quebrado) {
    return u"decodificada não forma um texto: parece a senha em texto puro, que por acaso só "
           u"tem letras e algarismos" +
           std::u16string(kComoGravar);
  }
  return {};
}

void CheckConnectionKeys(const std::filesystem::path& folder, const host::ProfileFile& ini,
                         std::vector<CheckItem>& items) {
  const host::ConnectionConfig config = host::ReadConnectionConfig(ini, folder);
  // Protocol is compared in lower case.
  const std::u16string protocolo = AsciiLower(config.conexao.Protocol);
  const bool sqlite = protocolo == u"sqlite";
  // An unknown protocol makes the other connection checks meaningless, so they are skipped.
  if (!sqlite && protocolo != u"odbc" && protocolo != u"ado") {
    items.push_back({u"Protocol", Result::kError,
                     u"\"" + config.conexao.Protocol +
                         u"\" não é um protocolo conhecido. Valores válidos: sqlite, odbc, ado"});
    return;
  }
  // Keys that only another protocol reads: set, they usually mean that
  // Protocol is not the one intended.
  const std::u16string_view so_servidor[] = {u"HostName", u"User", u"driverODBC"};
  for (const auto chave : so_servidor) {
    // With sqlite all three keys are unused; with odbc only driverODBC is unused; with ado none
    // is. A key warns only when it has a non-empty value.
    const bool ignorada = sqlite || (chave == u"driverODBC" && protocolo != u"ado");
    if (ignorada && !ini.ReadString(host::kSecaoConfig, chave, u"").empty()) {
      items.push_back({std::u16string(chave), Result::kWarning,
                       u"ignorada com Protocol=" + protocolo +
                           (chave == u"driverODBC" ? u" (só o protocolo ado a usa)" : u"") +
                           u"; confira Protocol"});
    }
  }
  const std::u16string senha = ini.ReadString(host::kSecaoConfig, u"Password", u"");
  // An empty Password says nothing. A Base64 problem is reported before the sqlite warning, so at
  // most one item is added.
  if (!senha.empty()) {
    if (const std::u16string problema = PasswordProblem(senha); !problema.empty()) {
      items.push_back({u"Password", Result::kWarning, problema});
    } else if (sqlite) {
      items.push_back(
          {u"Password", Result::kWarning, u"ignorada com Protocol=sqlite; confira Protocol"});
    } else {
      items.push_back({u"Password", Result::kOk, u"Base64 de um texto (valor não mostrado)"});
    }
  }

  // Database is a file for sqlite and a connection string otherwise. Only a sqlite value not
  // starting with "file:" is tested as a path.
  if (config.conexao.Database.empty()) {
    items.push_back({u"Database", Result::kError,
                     sqlite ? u"vazio: informe o arquivo do banco da aplicação"
                            : u"vazio: informe a cadeia de conexão (veja docs/sql-server.md)"});
  } else if (sqlite && !config.conexao.Database.starts_with(u"file:")) {
    const std::filesystem::path arquivo(config.conexao.Database);
    if (!std::filesystem::is_regular_file(arquivo)) {
      items.push_back({u"Database", Result::kError,
                       u"arquivo " + arquivo.u16string() +
                           u" não encontrado; um caminho relativo conta da pasta de "
                           u"SISTEMA.INI"});
    } else {
      items.push_back({u"Database", Result::kOk, arquivo.u16string()});
    }
  }

  // BancoAFD is later joined into SQL text as a name, so it must pass IdentificadorSeguro before
  // its file is looked for.
  if (!collect::IdentificadorSeguro(config.BancoAFD)) {
    items.push_back({u"databaseAFD", Result::kError,
                     u"\"" + config.BancoAFD +
                         u"\" não serve como nome de banco: use só letras, algarismos e _"});
  } else if (sqlite && !config.conexao.Database.empty() &&
             !config.conexao.Database.starts_with(u"file:")) {
    // With sqlite the AFD database is a file beside the application's: Database "dados/app.db" and
    // databaseAFD "afd" give "dados/afd.db".
    const std::filesystem::path arquivo =
        std::filesystem::path(config.conexao.Database).parent_path() / (config.BancoAFD + u".db");
    if (!std::filesystem::is_regular_file(arquivo)) {
      items.push_back({u"databaseAFD", Result::kError,
                       u"arquivo " + arquivo.u16string() +
                           u" não encontrado: o banco AFD fica ao lado do banco da aplicação"});
    }
  }
}

// Keys of one SDK set while another is in use.
void CheckSdkKeys(const host::ProfileFile& ini, std::vector<CheckItem>& items) {
  const host::SdkConfig config = host::ReadSdkConfig(ini);
  // sdkProgID is read only with com and frota only with any other SDK; the unused key warns when
  // it is set.
  const bool com = SameName(config.sdk, u"com");
  if (!com && !config.sdkProgID.empty()) {
    items.push_back({u"sdkProgID", Result::kWarning,
                     u"ignorada com sdk=" + config.sdk + u" (só o SDK com a usa); confira sdk"});
  }
  if (com && !config.frota.empty()) {
    items.push_back(
        {u"frota", Result::kWarning, u"ignorada com sdk=com (só o simulador a usa); confira sdk"});
  }
}

}  // namespace

std::vector<CheckItem> CheckSettingsFile(const std::filesystem::path& folder) {
  std::vector<CheckItem> items;
  const host::ProfileFile ini = host::SettingsFile(folder);
  // A missing file is an error, but the key checks below still run on it.
  if (!std::filesystem::exists(ini.Path())) {
    items.push_back({u"Seção [config]", Result::kError,
                     u"arquivo " + ini.Path().u16string() + u" não encontrado"});
  } else {
    const auto sections = ini.Sections();
    bool found = false;
    std::u16string others;
    // Sections other than config are gathered, as "[Config2], [db]", so the error can show what
    // the file has instead.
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
  for (auto& item : CheckKeyNames(ini)) items.push_back(std::move(item));
  bool porta_lida = false;
  CheckIntegers(ini, items, porta_lida);
  // The status page is checked only when portastatus parsed as an integer; a missing or unparsable
  // port was already reported by CheckIntegers.
  if (porta_lida) {
    for (auto& item : CheckStatusPage(ini)) items.push_back(std::move(item));
  }
  CheckConnectionKeys(folder, ini, items);
  CheckCpf(ini, items);
  CheckSdk(folder, ini, items);
  CheckSdkKeys(ini, items);
  // The alert command is read through ReadComandoAlerta, and CheckAlertCommand judges it as a
  // single item.
  items.push_back(CheckAlertCommand(host::ReadComandoAlerta(ini)));
  return items;
}

}  // namespace quelvar::app
