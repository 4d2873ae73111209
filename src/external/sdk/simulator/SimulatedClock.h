#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Mutex.h"
#include "external/sdk/simulator/AfdRecords.h"
#include "external/sdk/simulator/ClockData.h"
#include "external/sdk/simulator/EmployeeRules.h"

namespace quelvar::sdk::simulator {

// What a clock answers to the identification request.
struct Identity {
  std::u16string versao_firmware;
  std::u16string modelo_biometrico;
  std::u16string status;
  std::u16string numero_serie;
};

// One simulated REP clock: its identity, its record history, the employees,
// employer, configuration and fingerprint templates it stores, and the faults
// it shows. It lives for the whole run; every component that reaches its
// address works on the same state. All members are safe to call from several
// threads.
class SimulatedClock {
 public:
  SimulatedClock(std::u16string numero_serie, std::u16string versao_firmware);

  // Identity. The generation follows the firmware the way the host reads it:
  // the first digit of the version greater than 4 is the current generation,
  // which keys employees by CPF and writes the current record layout.
  Identity Identify() const;
  void SetBiometricModel(std::u16string modelo);
  void SetStatusText(std::u16string status);
  bool CurrentGeneration() const;
  Layout RecordLayout() const;

  Faults GetFaults() const;
  void SetFaults(Faults faults);

  // Records, by NSR. AddRecord throws std::invalid_argument for a line whose
  // first nine characters are not a positive NSR, or whose NSR is taken.
  void AddRecord(std::u16string line);
  // Appends the records of `plan` after the last NSR (employees of the plan
  // are not stored as employees; see PutEmployee).
  void GenerateRecords(const RecordPlan& plan);
  // Appends one punch of `chave` after the last NSR and returns its line.
  std::u16string Punch(std::u16string_view chave, Minute when,
                       CrcVariant crc = CrcVariant::kKermit);
  std::int32_t LastNsr() const;  // 0 without records
  std::optional<std::u16string> Record(std::int32_t nsr) const;
  size_t RecordCount() const;

  // Employees, in the order they were first stored; a stored key is changed
  // in place.
  std::vector<Employee> Employees() const;
  std::optional<Employee> FindEmployee(std::u16string_view chave) const;
  void PutEmployee(Employee employee);
  bool RemoveEmployee(std::u16string_view chave);
  void ReplaceEmployees(std::vector<Employee> employees);
  void SetCapacity(std::int32_t capacidade);
  // The code for taking `candidate` into a list to send to this clock.
  std::int32_t CheckEmployee(const Employee& candidate, const std::vector<Employee>& pending) const;

  simulator::Employer GetEmployer() const;
  void SetEmployer(simulator::Employer employer);

  // Configuration values by name (one of sdk::kConfiguration); SetConfiguration
  // throws std::invalid_argument for another name.
  std::u16string Configuration(std::u16string_view nome) const;
  void SetConfiguration(std::u16string_view nome, std::u16string valor);

  // Fingerprint templates by employee key, in the order first stored.
  std::vector<std::pair<std::u16string, Templates>> TemplateList() const;
  std::optional<Templates> TemplatesOf(std::u16string_view chave) const;
  void SetTemplates(std::u16string chave, Templates templates);
  bool RemoveTemplates(std::u16string_view chave);
  void ReplaceTemplates(std::vector<std::pair<std::u16string, Templates>> templates);

 private:
  std::int32_t LastNsrLocked() const REQUIRES(mutex_);

  mutable Mutex mutex_;
  Identity identity_ GUARDED_BY(mutex_);
  Faults faults_ GUARDED_BY(mutex_);
  std::map<std::int32_t, std::u16string> records_ GUARDED_BY(mutex_);
  std::vector<Employee> employees_ GUARDED_BY(mutex_);
  std::int32_t capacidade_ GUARDED_BY(mutex_) = 5000;
  simulator::Employer employer_ GUARDED_BY(mutex_);
  std::map<std::u16string, std::u16string, std::less<>> configuracao_ GUARDED_BY(mutex_);
  std::vector<std::pair<std::u16string, Templates>> templates_ GUARDED_BY(mutex_);
};

}  // namespace quelvar::sdk::simulator
