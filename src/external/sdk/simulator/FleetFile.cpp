/*
 * Builds a Fleet from a JSON fleet file, turning each clock entry into calls on a new
 * SimulatedClock: employer, configuration, employees, templates, faults, then generated and
 * literal records. Node wraps one JSON object together with its path, such as
 * "relogios[0].falhas", and every error becomes a FleetFileError carrying that path; LoadFleet
 * adds the file name in front. When the file names an "estado" file, its saved employers,
 * employees and templates are laid over the clocks. A change listener then rewrites that file
 * through a temporary file after each exchange that changes stored data.
 */
#include "external/sdk/simulator/FleetFile.h"

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/Utf.h"

namespace quelvar::sdk::simulator {
namespace {

using nlohmann::json;

// Reading one object of the file, with its place for the messages.
class Node {
 public:
  // value_ is a reference, so the json must outlive the Node.
  Node(const json& value, std::string where) : value_(value), where_(std::move(where)) {
    if (!value_.is_object()) Fail("deveria ser um objeto");
  }

  [[noreturn]] void Fail(const std::string& why) const {
    throw FleetFileError(where_ + ": " + why);
  }

  void OnlyKeys(std::initializer_list<std::string_view> known) const {
    // Any key outside the known list fails, so a misspelt key is reported instead of silently
    // ignored.
    for (const auto& [key, unused] : value_.items()) {
      bool ok = false;
      for (auto k : known) ok = ok || key == k;
      if (!ok) Fail("chave desconhecida \"" + key + "\"");
    }
  }

  bool Has(const char* key) const { return value_.contains(key); }
  const json& At(const char* key) const { return value_.at(key); }
  std::string Where(const std::string& key) const { return where_ + "." + key; }

  // An absent key gives the fallback; a key present with any non-string value, null included,
  // fails.
  std::u16string Text(const char* key, std::u16string fallback = {}) const {
    if (!Has(key)) return fallback;
    if (!value_[key].is_string()) Fail("\"" + std::string(key) + "\" deveria ser um texto");
    return Utf8ToUtf16(value_[key].get<std::string>());
  }
  // Requires presence only; an empty string passes.
  std::u16string RequiredText(const char* key) const {
    if (!Has(key)) Fail("falta \"" + std::string(key) + "\"");
    return Text(key);
  }
  std::int32_t Integer(const char* key, std::int32_t fallback) const {
    if (!Has(key)) return fallback;
    const json& v = value_[key];
    // Checks the range as 64-bit before narrowing, so 3000000000 is refused rather than wrapped.
    if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN ||
        v.get<std::int64_t>() > INT32_MAX) {
      Fail("\"" + std::string(key) + "\" deveria ser um número inteiro");
    }
    return v.get<std::int32_t>();
  }
  std::int32_t RequiredInteger(const char* key) const {
    if (!Has(key)) Fail("falta \"" + std::string(key) + "\"");
    // The key is known to be present here, so the fallback of 0 is never used.
    return Integer(key, 0);
  }
  bool Flag(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!value_[key].is_boolean()) Fail("\"" + std::string(key) + "\" deveria ser true ou false");
    return value_[key].get<bool>();
  }
  const json& Array(const char* key) const {
    // A static empty array lets an absent key return a reference that stays valid after the call.
    static const json kEmpty = json::array();
    if (!Has(key)) return kEmpty;
    if (!value_[key].is_array()) Fail("\"" + std::string(key) + "\" deveria ser uma lista");
    return value_[key];
  }

 private:
  const json& value_;
  std::string where_;
};

Employer ReadEmployer(const Node& n) {
  n.OnlyKeys({"tipo", "documento", "cei", "razaoSocial", "local"});
  Employer e;
  // Neither tipo nor documento is validated here; any integer and any text is taken.
  e.tipo = n.Integer("tipo", kTipoCnpj);
  e.documento = n.Text("documento");
  e.cei = n.Text("cei");
  e.razao_social = n.Text("razaoSocial");
  e.local = n.Text("local");
  return e;
}

Employee ReadEmployee(const Node& n) {
  n.OnlyKeys({"nome", "chave", "nomeExibicao", "senha", "verificarBiometria", "cartaoBarras",
              "cartaoProx", "teclado"});
  Employee e;
  // Only nome and chave are required; the CheckEmployee rules are not applied to employees read
  // from the file, and dupla_verificacao stays false.
  e.nome = n.RequiredText("nome");
  e.chave = n.RequiredText("chave");
  e.nome_exibicao = n.Text("nomeExibicao");
  e.senha = n.Text("senha");
  e.verificar_biometria = n.Flag("verificarBiometria", false);
  e.cartao_barras = n.Text("cartaoBarras");
  e.cartao_prox = n.Text("cartaoProx");
  e.teclado = n.Text("teclado");
  return e;
}

std::vector<Employee> ReadEmployees(const Node& n) {
  std::vector<Employee> employees;
  const json& funcionarios = n.Array("funcionarios");
  for (size_t i = 0; i < funcionarios.size(); ++i) {
    // Each element gets its own path, such as "relogios[0].funcionarios[2]", for its messages.
    employees.push_back(
        ReadEmployee(Node(funcionarios[i], n.Where("funcionarios[" + std::to_string(i) + "]"))));
  }
  return employees;
}

std::vector<std::pair<std::u16string, Templates>> ReadTemplates(const Node& n) {
  std::vector<std::pair<std::u16string, Templates>> templates;
  const json& digitais = n.Array("digitais");
  for (size_t i = 0; i < digitais.size(); ++i) {
    const Node d(digitais[i], n.Where("digitais[" + std::to_string(i) + "]"));
    d.OnlyKeys({"chave", "dig1", "dig2"});
    Templates t{d.Text("dig1"), d.Text("dig2")};
    // At least one of the two templates must be given, matching the Templates rule.
    if (t.primeiro.empty() && t.segundo.empty()) d.Fail("sem \"dig1\" nem \"dig2\"");
    // The key is not checked against the clock's employees here.
    templates.emplace_back(d.RequiredText("chave"), std::move(t));
  }
  return templates;
}

// An object of integers by NSR ({"15": 5}); `valor` names the value in errors.
std::map<std::int32_t, std::int32_t> ReadPerNsr(const Node& n, const char* chave,
                                                const std::string& valor) {
  std::map<std::int32_t, std::int32_t> por_nsr;
  if (!n.Has(chave)) return por_nsr;
  // Built to reject a non-object value and to give the messages their place.
  const Node lista(n.At(chave), n.Where(chave));
  for (const auto& [key, value] : n.At(chave).items()) {
    std::int32_t nsr = 0;
    try {
      size_t used = 0;
      // used must cover the whole key, so "15a" fails; "0" and negatives fail the nsr < 1 test;
      // out-of-range keys throw and are caught below. Keys "15" and "015" name the same NSR, and
      // the later one in key order wins.
      nsr = std::stoi(key, &used);
      if (used != key.size() || nsr < 1) throw std::invalid_argument(key);
    } catch (const std::exception&) {
      lista.Fail("\"" + key + "\" não é um NSR");
    }
    if (!value.is_number_integer()) lista.Fail(valor + " de " + key + " deveria ser inteiro");
    por_nsr[nsr] = value.get<std::int32_t>();
  }
  return por_nsr;
}

Faults ReadFaults(const Node& n) {
  n.OnlyKeys({"semResposta", "recusaCpf", "codigoRecusaCpf", "pollsTrabalhando", "coletaPresa",
              "statusPorNsr", "linhaCortadaPorNsr", "status3NoUltimo", "atrasoMs", "bioOcupado"});
  Faults f;
  f.sem_resposta = n.Integer("semResposta", 0);
  // Only negatives are refused; the meaning of other values is left to the clock.
  if (f.sem_resposta < 0) n.Fail("\"semResposta\" não pode ser negativo");
  f.recusa_cpf = n.Flag("recusaCpf", false);
  f.codigo_recusa_cpf = n.Integer("codigoRecusaCpf", 1);
  f.polls_trabalhando = n.Integer("pollsTrabalhando", 0);
  f.coleta_presa = n.Flag("coletaPresa", false);
  f.status3_no_ultimo = n.Flag("status3NoUltimo", false);
  f.atraso_ms = n.Integer("atrasoMs", 0);
  f.bio_ocupado = n.Integer("bioOcupado", 0);
  // All three count things or milliseconds, so only negatives are refused.
  if (f.polls_trabalhando < 0 || f.atraso_ms < 0 || f.bio_ocupado < 0) {
    n.Fail("\"pollsTrabalhando\", \"atrasoMs\" e \"bioOcupado\" não podem ser negativos");
  }
  f.status_por_nsr = ReadPerNsr(n, "statusPorNsr", "o status");
  f.linha_cortada_por_nsr = ReadPerNsr(n, "linhaCortadaPorNsr", "o tamanho");
  // Status values are taken as given; only cut lengths are checked for sign.
  for (const auto& [nsr, tamanho] : f.linha_cortada_por_nsr) {
    if (tamanho < 0) n.Fail("\"linhaCortadaPorNsr\" não pode ter tamanho negativo");
  }
  return f;
}

void ReadRecords(const Node& n, SimulatedClock& clock) {
  n.OnlyKeys({"quantidade", "inicio", "batem", "responsavel", "crc", "linhas"});
  RecordPlan plan;
  plan.quantidade = n.Integer("quantidade", 0);
  if (plan.quantidade < 0) n.Fail("\"quantidade\" não pode ser negativa");
  // KERMIT is the default when "crc" is absent.
  const std::string crc = Utf16ToUtf8(n.Text("crc", u"kermit"));
  if (crc == "kermit") {
    plan.crc = CrcVariant::kKermit;
  } else if (crc == "modbus") {
    plan.crc = CrcVariant::kModbus;
  } else {
    // Fail never returns, so plan.crc is never left at its default by an unknown name.
    n.Fail("\"crc\" deveria ser \"kermit\" ou \"modbus\"");
  }
  plan.responsavel = n.Text("responsavel");
  // With quantidade 0, "inicio" and "batem" are neither read nor validated.
  if (plan.quantidade > 0) {
    try {
      // ParseMinute's invalid_argument is turned into an error that carries this object's path.
      plan.inicio = ParseMinute(Utf16ToUtf8(n.RequiredText("inicio")));
    } catch (const std::invalid_argument& e) {
      n.Fail(e.what());
    }
    // Taken after ReadClock has put the file's employees in, because the records are read last.
    const auto employees = clock.Employees();
    if (n.Has("batem")) {
      const json& batem = n.Array("batem");
      for (const auto& chave : batem) {
        if (!chave.is_string()) n.Fail("\"batem\" deveria listar textos");
        Employee who;
        who.chave = Utf8ToUtf16(chave.get<std::string>());
        for (const auto& e : employees) {
          // A key with no stored employee yields an Employee holding only that key; a key listed
          // twice is added twice.
          if (e.chave == who.chave) who = e;
        }
        plan.funcionarios.push_back(who);
      }
    } else {
      // Without "batem", every stored employee is a candidate to punch.
      plan.funcionarios = employees;
    }
    try {
      clock.GenerateRecords(plan);
    } catch (const std::invalid_argument& e) {
      n.Fail(e.what());
    }
  }
  // Literal lines are added after any generated ones, each through AddRecord, whose refusal is
  // reported with this path.
  for (const auto& line : n.Array("linhas")) {
    if (!line.is_string()) n.Fail("\"linhas\" deveria listar textos");
    try {
      clock.AddRecord(Utf8ToUtf16(line.get<std::string>()));
    } catch (const std::invalid_argument& e) {
      n.Fail(e.what());
    }
  }
}

void ReadClock(const Node& n, Fleet& fleet) {
  n.OnlyKeys({"endereco", "porta", "numeroSerie", "versaoFirmware", "modeloBiometrico", "statusRep",
              "capacidade", "empregador", "configuracao", "funcionarios", "digitais", "registros",
              "falhas"});
  // Add would silently replace a clock at the same place, which ParseFleet rules out before this
  // runs.
  auto clock = fleet.Add(n.RequiredText("endereco"), n.RequiredInteger("porta"),
                         n.Text("numeroSerie"), n.Text("versaoFirmware"));
  if (n.Has("modeloBiometrico")) clock->SetBiometricModel(n.Text("modeloBiometrico"));
  if (n.Has("statusRep")) clock->SetStatusText(n.Text("statusRep"));
  clock->SetCapacity(n.Integer("capacidade", 5000));
  if (n.Has("empregador")) {
    clock->SetEmployer(ReadEmployer(Node(n.At("empregador"), n.Where("empregador"))));
  }
  if (n.Has("configuracao")) {
    const Node config(n.At("configuracao"), n.Where("configuracao"));
    for (const auto& [key, value] : n.At("configuracao").items()) {
      if (!value.is_string()) config.Fail("\"" + key + "\" deveria ser um texto");
      try {
        clock->SetConfiguration(Utf8ToUtf16(key), Utf8ToUtf16(value.get<std::string>()));
      } catch (const std::invalid_argument& e) {
        config.Fail(e.what());
      }
    }
  }
  // Employees go straight into the clock, without the send-list checks.
  for (auto& e : ReadEmployees(n)) clock->PutEmployee(std::move(e));
  // Called even when the file has no "digitais", leaving the clock with an empty template list.
  clock->ReplaceTemplates(ReadTemplates(n));
  if (n.Has("falhas")) clock->SetFaults(ReadFaults(Node(n.At("falhas"), n.Where("falhas"))));
  // Records come last so the employees and faults above are already on the clock.
  if (n.Has("registros")) ReadRecords(Node(n.At("registros"), n.Where("registros")), *clock);
}

std::string Shown(const std::filesystem::path& path) {
  // Copies the UTF-8 bytes into a plain string, the form the error messages are built in.
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string Utf8(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// What the exchanges of a run may change, by clock: the state file.
json StateOf(const Fleet& fleet) {
  json relogios = json::array();
  // Works on the snapshot from Clocks, so the fleet lock is not held while each clock is read.
  for (const auto& [where, clock] : fleet.Clocks()) {
    const Employer employer = clock->GetEmployer();
    json funcionarios = json::array();
    for (const auto& e : clock->Employees()) {
      funcionarios.push_back({{"nome", Utf8(e.nome)},
                              {"chave", Utf8(e.chave)},
                              {"nomeExibicao", Utf8(e.nome_exibicao)},
                              {"senha", Utf8(e.senha)},
                              {"verificarBiometria", e.verificar_biometria},
                              {"cartaoBarras", Utf8(e.cartao_barras)},
                              {"cartaoProx", Utf8(e.cartao_prox)},
                              {"teclado", Utf8(e.teclado)}});
    }
    json digitais = json::array();
    for (const auto& [chave, t] : clock->TemplateList()) {
      digitais.push_back(
          {{"chave", Utf8(chave)}, {"dig1", Utf8(t.primeiro)}, {"dig2", Utf8(t.segundo)}});
    }
    relogios.push_back({{"endereco", Utf8(where.first)},
                        {"porta", where.second},
                        {"empregador",
                         {{"tipo", employer.tipo},
                          {"documento", Utf8(employer.documento)},
                          {"cei", Utf8(employer.cei)},
                          {"razaoSocial", Utf8(employer.razao_social)},
                          {"local", Utf8(employer.local)}}},
                        {"funcionarios", std::move(funcionarios)},
                        {"digitais", std::move(digitais)}});
  }
  return {{"relogios", std::move(relogios)}};
}

// Writes the whole state to a temporary file first, so a run that stops
// half-way leaves the previous state, never half of one.
void SaveState(const Fleet& fleet, const std::filesystem::path& path) noexcept {
  try {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << StateOf(fleet).dump(2) << "\n";
      // A failed write returns early, leaving the previous state file untouched.
      if (!out.flush()) return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    // When the rename fails, the old file is removed and the rename is tried once more; the catch
    // below absorbs any throw.
    if (error) {
      std::filesystem::remove(path, error);
      std::filesystem::rename(temporary, path, error);
    }
  } catch (...) {
    // The clock took the data; a state that cannot be kept only means the
    // next run starts from the fleet file again.
  }
}

// Puts a saved state over the clocks of the fleet file; clocks the fleet
// file no longer has are left out.
void ApplyState(const json& document, Fleet& fleet) {
  const Node root(document, "estado");
  root.OnlyKeys({"relogios"});
  const json& relogios = root.Array("relogios");
  for (size_t i = 0; i < relogios.size(); ++i) {
    const Node n(relogios[i], "estado.relogios[" + std::to_string(i) + "]");
    n.OnlyKeys({"endereco", "porta", "empregador", "funcionarios", "digitais"});
    // A clock the fleet file no longer has is skipped.
    const auto clock = fleet.Find(n.RequiredText("endereco"), n.RequiredInteger("porta"));
    if (!clock) continue;
    // An absent employer keeps the fleet file's, but absent employee and template lists replace
    // the clock's with empty ones.
    if (n.Has("empregador")) {
      clock->SetEmployer(ReadEmployer(Node(n.At("empregador"), n.Where("empregador"))));
    }
    clock->ReplaceEmployees(ReadEmployees(n));
    clock->ReplaceTemplates(ReadTemplates(n));
  }
}

void KeepState(Fleet& fleet, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing state file is not an error: the run starts from the fleet file alone.
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    try {
      ApplyState(json::parse(text.str()), fleet);
    } catch (const json::exception& e) {
      throw FleetFileError("estado da frota " + Shown(path) + ": JSON inválido: " + e.what());
    } catch (const FleetFileError& e) {
      throw FleetFileError("estado da frota " + Shown(path) + ": " + e.what());
    }
  }
  // Registered even when no state file existed yet, so the first change creates it; the path is
  // captured by value.
  fleet.OnChange([&fleet, path] { SaveState(fleet, path); });
}

}  // namespace

std::shared_ptr<Fleet> ParseFleet(std::string_view json_text, const std::filesystem::path& folder) {
  json document;
  try {
    // Parse errors become FleetFileError, the one exception type callers of this file receive for
    // bad input.
    document = json::parse(json_text);
  } catch (const json::exception& e) {
    throw FleetFileError(std::string("JSON inválido: ") + e.what());
  }
  auto fleet = std::make_shared<Fleet>();
  const Node root(document, "frota");
  root.OnlyKeys({"componenteIndisponivel", "relogios", "estado"});
  fleet->SetCreationFails(root.Flag("componenteIndisponivel", false));
  const json& relogios = root.Array("relogios");
  for (size_t i = 0; i < relogios.size(); ++i) {
    const std::string where = "relogios[" + std::to_string(i) + "]";
    // Checked before ReadClock because Add would silently replace the earlier clock; entries with
    // a missing or mistyped address or port are left for ReadClock to report.
    if (relogios[i].is_object() && relogios[i].contains("endereco") &&
        relogios[i].contains("porta") && relogios[i]["endereco"].is_string() &&
        relogios[i]["porta"].is_number_integer() &&
        fleet->Find(Utf8ToUtf16(relogios[i]["endereco"].get<std::string>()),
                    relogios[i]["porta"].get<std::int32_t>())) {
      throw FleetFileError(where + ": endereço e porta repetidos");
    }
    ReadClock(Node(relogios[i], where), *fleet);
  }
  if (root.Has("estado")) {
    const std::filesystem::path estado(root.Text("estado"));
    if (estado.empty()) root.Fail("\"estado\" vazio");
    // A relative path is taken from the fleet file's folder, so "estado.json" beside /x/frota.json
    // is /x/estado.json; the state is applied after every clock is read, overriding the file's
    // employees.
    KeepState(*fleet, estado.is_absolute() ? estado : folder / estado);
  }
  return fleet;
}

std::shared_ptr<Fleet> LoadFleet(const std::filesystem::path& path) {
  const std::string shown = Shown(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FleetFileError("arquivo da frota não encontrado: " + shown);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    // parent_path is empty for a bare file name, which leaves a relative "estado" relative to the
    // working directory.
    return ParseFleet(text.str(), path.parent_path());
  } catch (const FleetFileError& e) {
    // Prefixes the file name to the located message from ParseFleet.
    throw FleetFileError("arquivo da frota " + shown + ": " + e.what());
  }
}

}  // namespace quelvar::sdk::simulator
