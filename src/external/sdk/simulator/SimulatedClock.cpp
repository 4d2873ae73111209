/*
 * Keeps the state of one simulated clock behind a single mutex: its identity, a map of record
 * lines keyed by NSR, employees and fingerprint templates in insertion order, the employer, the
 * configuration values and the faults to show. Each public member takes `mutex_` for its whole
 * body and returns copies, so callers never hold references into the state. The record layout and
 * the CPF keying both follow from the firmware version through CurrentGeneration(), which takes
 * the lock itself. For that reason, members that need the layout or the generation read it before
 * they lock. New records always take the NSR after the highest one stored, so gaps left by
 * AddRecord stay gaps.
 */
#include "external/sdk/simulator/SimulatedClock.h"

#include <algorithm>
#include <stdexcept>

#include "common/Utf.h"
#include "external/sdk/RepSdk.h"

namespace quelvar::sdk::simulator {
namespace {

// A plausible factory setting for every configuration value.
constexpr std::array<std::u16string_view, 33> kPadrao = {u"00/00/00",
                                                         u"00/00/00",
                                                         u"1",
                                                         u"8",
                                                         u"1",
                                                         u"0000",
                                                         u"0000",
                                                         u"0000",
                                                         u"192.168.0.1",
                                                         u"255.255.255.0",
                                                         u"3000",
                                                         u"3001",
                                                         u"0",
                                                         u"30",
                                                         u"192.168.0.10",
                                                         u"5",
                                                         u"0",
                                                         u"8.8.8.8",
                                                         u"",
                                                         u"1",
                                                         u"1",
                                                         u"5",
                                                         u"10",
                                                         u"5",
                                                         u"3",
                                                         u"5",
                                                         u"10",
                                                         u"0",
                                                         u"5",
                                                         u"5",
                                                         u"10",
                                                         u"0",
                                                         u"3"};
// Index i of kPadrao is the factory value for kConfiguration[i]; the constructor pairs them by
// position, so reordering one array without the other mixes up the values.
static_assert(kPadrao.size() == kConfiguration.size(), "one factory value per configuration value");

// Reads the NSR from the first nine characters, which must all be digits. For example,
// "000000123…" gives 123, while "00000012a…" or a line shorter than nine gives nullopt. Nine
// digits reach at most 999999999, which fits in int32_t.
std::optional<std::int32_t> NsrOf(std::u16string_view line) {
  if (line.size() < 9) return std::nullopt;
  std::int32_t nsr = 0;
  for (char16_t c : line.substr(0, 9)) {
    if (c < u'0' || c > u'9') return std::nullopt;
    nsr = nsr * 10 + (c - u'0');
  }
  // An all-digit prefix of value 0 is rejected, so every stored NSR is at least 1 and LastNsr()
  // can use 0 to mean no records.
  if (nsr <= 0) return std::nullopt;
  return nsr;
}

}  // namespace

SimulatedClock::SimulatedClock(std::u16string numero_serie, std::u16string versao_firmware) {
  identity_.numero_serie = std::move(numero_serie);
  identity_.versao_firmware = std::move(versao_firmware);
  identity_.status = u"Em operação";
  // Every configuration name starts with a value, so SetConfiguration accepts exactly the names
  // listed in kConfiguration.
  for (size_t i = 0; i < kConfiguration.size(); ++i) {
    configuracao_.emplace(std::u16string(kConfiguration[i].name), std::u16string(kPadrao[i]));
  }
}

Identity SimulatedClock::Identify() const {
  MutexLock lock(mutex_);
  return identity_;
}

void SimulatedClock::SetBiometricModel(std::u16string modelo) {
  MutexLock lock(mutex_);
  identity_.modelo_biometrico = std::move(modelo);
}

void SimulatedClock::SetStatusText(std::u16string status) {
  MutexLock lock(mutex_);
  identity_.status = std::move(status);
}

bool SimulatedClock::CurrentGeneration() const {
  MutexLock lock(mutex_);
  // Only the first digit counts. For example, "5.02" gives true, "4.9" gives false, and "10.1"
  // gives false because its first digit is 1. A version with no digit gives false.
  for (char16_t c : identity_.versao_firmware) {
    if (c >= u'0' && c <= u'9') return c > u'4';
  }
  return false;
}

Layout SimulatedClock::RecordLayout() const {
  return CurrentGeneration() ? Layout::k671 : Layout::k1510;
}

Faults SimulatedClock::GetFaults() const {
  MutexLock lock(mutex_);
  return faults_;
}

void SimulatedClock::SetFaults(Faults faults) {
  MutexLock lock(mutex_);
  faults_ = std::move(faults);
}

void SimulatedClock::AddRecord(std::u16string line) {
  // The NSR is parsed before locking. An invalid line throws without touching the records.
  const auto nsr = NsrOf(line);
  if (!nsr) throw std::invalid_argument("registro sem NSR válido: " + Utf16ToUtf8(line));
  MutexLock lock(mutex_);
  // emplace does not replace an existing entry, so a taken NSR leaves the stored line unchanged
  // and throws.
  if (!records_.emplace(*nsr, std::move(line)).second) {
    throw std::invalid_argument("NSR repetido: " + std::to_string(*nsr));
  }
}

void SimulatedClock::GenerateRecords(const RecordPlan& plan) {
  // The layout is read before the lock because RecordLayout() goes through CurrentGeneration(),
  // which takes `mutex_`.
  const Layout layout = RecordLayout();
  MutexLock lock(mutex_);
  // Numbering continues after the highest stored NSR. The dereference below relies on each
  // generated line starting with a valid NSR.
  for (auto& line : simulator::GenerateRecords(plan, layout, employer_, LastNsrLocked() + 1)) {
    const std::int32_t nsr = *NsrOf(line);
    records_.emplace(nsr, std::move(line));
  }
}

std::u16string SimulatedClock::Punch(std::u16string_view chave, Minute when, CrcVariant crc) {
  const RecordWriter writer(RecordLayout(), crc);
  MutexLock lock(mutex_);
  // The next NSR follows the highest one, not the count. With records 1, 2 and 7, the punch gets
  // NSR 8.
  const std::int32_t nsr = LastNsrLocked() + 1;
  std::u16string line = writer.Punch(nsr, when, chave);
  records_.emplace(nsr, line);
  return line;
}

std::int32_t SimulatedClock::LastNsrLocked() const {
  // The map is ordered by NSR, so its last entry holds the highest one. Callers must already hold
  // `mutex_`.
  return records_.empty() ? 0 : records_.rbegin()->first;
}

std::int32_t SimulatedClock::LastNsr() const {
  MutexLock lock(mutex_);
  return LastNsrLocked();
}

std::optional<std::u16string> SimulatedClock::Record(std::int32_t nsr) const {
  MutexLock lock(mutex_);
  const auto it = records_.find(nsr);
  if (it == records_.end()) return std::nullopt;
  return it->second;
}

size_t SimulatedClock::RecordCount() const {
  MutexLock lock(mutex_);
  return records_.size();
}

std::vector<Employee> SimulatedClock::Employees() const {
  MutexLock lock(mutex_);
  return employees_;
}

std::optional<Employee> SimulatedClock::FindEmployee(std::u16string_view chave) const {
  MutexLock lock(mutex_);
  for (const auto& e : employees_) {
    if (e.chave == chave) return e;
  }
  return std::nullopt;
}

void SimulatedClock::PutEmployee(Employee employee) {
  MutexLock lock(mutex_);
  // A linear search on `chave`: an existing key is overwritten in its position, and a new key is
  // appended at the end.
  for (auto& e : employees_) {
    if (e.chave == employee.chave) {
      e = std::move(employee);
      return;
    }
  }
  employees_.push_back(std::move(employee));
}

bool SimulatedClock::RemoveEmployee(std::u16string_view chave) {
  MutexLock lock(mutex_);
  // Returns true when at least one entry with that key was erased.
  return std::erase_if(employees_, [&](const Employee& e) { return e.chave == chave; }) > 0;
}

void SimulatedClock::ReplaceEmployees(std::vector<Employee> employees) {
  MutexLock lock(mutex_);
  employees_ = std::move(employees);
}

void SimulatedClock::SetCapacity(std::int32_t capacidade) {
  MutexLock lock(mutex_);
  capacidade_ = capacidade;
}

std::int32_t SimulatedClock::CheckEmployee(const Employee& candidate,
                                           const std::vector<Employee>& pending) const {
  // The generation is read before locking for the same reason as in GenerateRecords.
  const bool chave_cpf = CurrentGeneration();
  MutexLock lock(mutex_);
  EmployeeCheckContext context;
  context.chave_cpf = chave_cpf;
  context.tem_biometria = !identity_.modelo_biometrico.empty();
  context.capacidade = capacidade_;
  // The pointer refers to the guarded list, so it is valid only during the call below, which runs
  // while the lock is held.
  context.no_relogio = &employees_;
  return simulator::CheckEmployee(candidate, pending, context);
}

Employer SimulatedClock::GetEmployer() const {
  MutexLock lock(mutex_);
  return employer_;
}

void SimulatedClock::SetEmployer(simulator::Employer employer) {
  MutexLock lock(mutex_);
  employer_ = std::move(employer);
}

std::u16string SimulatedClock::Configuration(std::u16string_view nome) const {
  MutexLock lock(mutex_);
  // The map's transparent comparator lets a u16string_view be looked up without building a string.
  // An unknown name reads as empty.
  const auto it = configuracao_.find(nome);
  return it == configuracao_.end() ? std::u16string() : it->second;
}

void SimulatedClock::SetConfiguration(std::u16string_view nome, std::u16string valor) {
  MutexLock lock(mutex_);
  const auto it = configuracao_.find(nome);
  if (it == configuracao_.end()) {
    throw std::invalid_argument("configuração desconhecida: " + Utf16ToUtf8(nome));
  }
  it->second = std::move(valor);
}

std::vector<std::pair<std::u16string, Templates>> SimulatedClock::TemplateList() const {
  MutexLock lock(mutex_);
  return templates_;
}

std::optional<Templates> SimulatedClock::TemplatesOf(std::u16string_view chave) const {
  MutexLock lock(mutex_);
  for (const auto& [k, t] : templates_) {
    if (k == chave) return t;
  }
  return std::nullopt;
}

void SimulatedClock::SetTemplates(std::u16string chave, Templates templates) {
  MutexLock lock(mutex_);
  // Same in-place-or-append rule as PutEmployee, keyed by employee key.
  for (auto& [k, t] : templates_) {
    if (k == chave) {
      t = std::move(templates);
      return;
    }
  }
  templates_.emplace_back(std::move(chave), std::move(templates));
}

void SimulatedClock::ReplaceTemplates(std::vector<std::pair<std::u16string, Templates>> templates) {
  MutexLock lock(mutex_);
  templates_ = std::move(templates);
}

bool SimulatedClock::RemoveTemplates(std::u16string_view chave) {
  MutexLock lock(mutex_);
  return std::erase_if(templates_, [&](const auto& entry) { return entry.first == chave; }) > 0;
}

}  // namespace quelvar::sdk::simulator
