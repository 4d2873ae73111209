#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "external/sdk/simulator/ClockData.h"
#include "external/sdk/simulator/Crc16.h"

namespace quelvar::sdk::simulator {

// Record line layouts: the current one (with CRCs, time zone, CPF keys) and
// the older one (no CRC, PIS keys).
enum class Layout { k671, k1510 };

using Minute = std::chrono::sys_time<std::chrono::minutes>;

// Parses "AAAA-MM-ddThh:mm" (the fleet file's dates); throws
// std::invalid_argument otherwise.
Minute ParseMinute(std::string_view text);

// Writes single record lines of one layout, without line break. Fields too
// long for their positions are cut, short ones padded as the layout wants.
class RecordWriter {
 public:
  RecordWriter(Layout layout, CrcVariant crc) : layout_(layout), crc_(crc) {}

  std::u16string Employer(std::int32_t nsr, Minute when, const simulator::Employer& employer,
                          std::u16string_view responsavel) const;
  std::u16string Punch(std::int32_t nsr, Minute when, std::u16string_view chave) const;
  std::u16string Adjustment(std::int32_t nsr, Minute before, Minute after,
                            std::u16string_view responsavel) const;
  // operacao: u'I', u'A' or u'E'.
  std::u16string EmployeeChange(std::int32_t nsr, Minute when, char16_t operacao,
                                std::u16string_view chave, std::u16string_view nome,
                                std::u16string_view responsavel) const;
  // Only the current layout has event records; the older one writes an
  // adjustment of zero minutes in its place.
  std::u16string Event(std::int32_t nsr, Minute when, int code) const;

 private:
  std::u16string WithCrc(std::u16string body) const;

  Layout layout_;
  CrcVariant crc_;
};

// A compact description of a clock's record history, expanded the same way
// every time: the employer record, one inclusion per employee, then the
// employees' punches four times a day from `inicio`, with an adjustment every
// 97th and (current layout) an event every 61st record.
struct RecordPlan {
  std::int32_t quantidade = 0;
  Minute inicio{};
  std::vector<Employee> funcionarios;  // who is included and punches
  std::u16string responsavel;          // CPF written as who made the changes
  CrcVariant crc = CrcVariant::kKermit;
};

// The most records one plan may ask for. Every line is held in memory for the
// whole run: a million is ten times the benchmark's history and still fits,
// while a mistyped huge count would exhaust memory instead of being refused.
inline constexpr std::int32_t kMaxRegistrosGerados = 1'000'000;

// The lines of `plan`, NSRs from `first_nsr` on. Throws std::invalid_argument
// when records beyond the employer record are asked for without employees,
// or more than kMaxRegistrosGerados of them.
std::vector<std::u16string> GenerateRecords(const RecordPlan& plan, Layout layout,
                                            const Employer& employer, std::int32_t first_nsr = 1);

}  // namespace quelvar::sdk::simulator
