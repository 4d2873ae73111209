/*
 * Builds clock record lines for the simulator in two fixed-width layouts and expands a RecordPlan
 * into a whole record history. RecordWriter turns one record's fields into text: the current
 * layout uses ISO-style date-times and an appended checksum, the older one a compact date and
 * time. GenerateRecords drives it with a running NSR and a simulated clock that depend only on the
 * plan, so the same plan always gives the same lines. ParseMinute reads the fleet file's
 * date-times into the Minute values both use.
 */
#include "external/sdk/simulator/AfdRecords.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace quelvar::sdk::simulator {
namespace {

using std::chrono::days;
using std::chrono::minutes;

std::u16string Ascii(const char* text) {
  return {text, text + std::char_traits<char>::length(text)};
}

std::u16string Nsr(std::int32_t nsr) {
  char buffer[16];
  // Nine digits, zero-padded: 42 gives "000000042".
  std::snprintf(buffer, sizeof buffer, "%09d", static_cast<int>(nsr));
  return Ascii(buffer);
}

// Left-aligned in `width` positions, padded with spaces, cut when longer.
std::u16string Left(std::u16string_view text, size_t width) {
  // Example: "ABC" in width 5 gives "ABC  ", and "ABCDEFG" gives "ABCDE".
  std::u16string out(text.substr(0, width));
  out.resize(width, u' ');
  return out;
}

// Right-aligned in `width` positions, padded with zeros, cut on the left.
std::u16string Zeros(std::u16string_view text, size_t width) {
  // Keeps the rightmost characters: "123" in width 5 gives "00123", and a 15-character text in
  // width 14 loses its first character.
  if (text.size() >= width) return std::u16string(text.substr(text.size() - width));
  return std::u16string(width - text.size(), u'0') + std::u16string(text);
}

struct Fields {
  int year, month, day, hour, minute;
};

Fields Split(Minute when) {
  // floor keeps the day boundary right even for times before the epoch. The remainder is then
  // minutes since midnight: 750 gives hour 12, minute 30.
  const auto day = std::chrono::floor<days>(when);
  const std::chrono::year_month_day ymd{day};
  const auto in_day = when - day;
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(in_day.count() / 60),
          static_cast<int>(in_day.count() % 60)};
}

// AAAA-MM-ddThh:mm:00-0300, the current layout's date-time.
std::u16string DateTime671(Minute when) {
  const Fields f = Split(when);
  char buffer[32];
  // The -0300 offset is fixed text; the minute is written as it stands, not converted to that
  // offset.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:00-0300", f.year, f.month, f.day,
                f.hour, f.minute);
  return Ascii(buffer);
}

// ddmmaaaa and hhmm, the older layout's date and time.
std::u16string Date1510(Minute when) {
  const Fields f = Split(when);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d%02d%04d", f.day, f.month, f.year);
  return Ascii(buffer);
}

std::u16string Time1510(Minute when) {
  const Fields f = Split(when);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d%02d", f.hour, f.minute);
  return Ascii(buffer);
}

}  // namespace

Minute ParseMinute(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  char tail = 0;
  const std::string copy(text);
  // Exactly five fields must match. Any character after the minutes is read into tail and makes
  // the count six, so "…T08:00:00" is refused.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5 ||
      h > 23 || mi > 59) {
    throw std::invalid_argument("data e hora fora do formato AAAA-MM-ddThh:mm: " + copy);
  }
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{unsigned(mo)},
                                        std::chrono::day{unsigned(d)}};
  // ok() catches days the month lacks, such as a 31st in a 30-day month, which the digit checks
  // let through.
  if (!ymd.ok()) throw std::invalid_argument("data inválida: " + copy);
  return std::chrono::sys_days{ymd} + std::chrono::hours{h} + minutes{mi};
}

std::u16string RecordWriter::WithCrc(std::u16string body) const {
  return body + CrcHex(body, crc_);
}

std::u16string RecordWriter::Employer(std::int32_t nsr, Minute when,
                                      const simulator::Employer& employer,
                                      std::u16string_view responsavel) const {
  const std::u16string tipo = employer.tipo == kTipoCpf ? u"2" : u"1";
  if (layout_ == Layout::k671) {
    // Current layout: NSR, type 2, date-time, then text fields left-aligned in space padding,
    // followed by a checksum over everything before it.
    return WithCrc(Nsr(nsr) + u"2" + DateTime671(when) + Left(responsavel, 14) + tipo +
                   Left(employer.documento, 14) + Left(employer.cei, 14) +
                   Left(employer.razao_social, 150) + Left(employer.local, 100));
  }
  // Older layout: separate date and time, identifiers right-aligned with zeros in 14 and 12
  // positions, and no checksum.
  return Nsr(nsr) + u"2" + Date1510(when) + Time1510(when) + tipo + Zeros(employer.documento, 14) +
         Zeros(employer.cei, 12) + Left(employer.razao_social, 150) + Left(employer.local, 100);
}

std::u16string RecordWriter::Punch(std::int32_t nsr, Minute when, std::u16string_view chave) const {
  if (layout_ == Layout::k671) {
    return WithCrc(Nsr(nsr) + u"3" + DateTime671(when) + Left(chave, 12));
  }
  return Nsr(nsr) + u"3" + Date1510(when) + Time1510(when) + Zeros(chave, 12);
}

std::u16string RecordWriter::Adjustment(std::int32_t nsr, Minute before, Minute after,
                                        std::u16string_view responsavel) const {
  if (layout_ == Layout::k671) {
    return WithCrc(Nsr(nsr) + u"4" + DateTime671(before) + DateTime671(after) +
                   Left(responsavel, 11));
  }
  return Nsr(nsr) + u"4" + Date1510(before) + Time1510(before) + Date1510(after) + Time1510(after);
}

std::u16string RecordWriter::EmployeeChange(std::int32_t nsr, Minute when, char16_t operacao,
                                            std::u16string_view chave, std::u16string_view nome,
                                            std::u16string_view responsavel) const {
  if (layout_ == Layout::k671) {
    return WithCrc(Nsr(nsr) + u"5" + DateTime671(when) + std::u16string(1, operacao) +
                   Left(chave, 12) + Left(nome, 52) + Left(u"", 4) + Left(responsavel, 11));
  }
  return Nsr(nsr) + u"5" + Date1510(when) + Time1510(when) + std::u16string(1, operacao) +
         Zeros(chave, 12) + Left(nome, 52);
}

std::u16string RecordWriter::Event(std::int32_t nsr, Minute when, int code) const {
  if (layout_ == Layout::k1510) return Adjustment(nsr, when, when, u"");
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02d", code);
  return Nsr(nsr) + u"6" + DateTime671(when) + Ascii(buffer);
}

std::vector<std::u16string> GenerateRecords(const RecordPlan& plan, Layout layout,
                                            const Employer& employer, std::int32_t first_nsr) {
  std::vector<std::u16string> lines;
  // A count of zero or less gives no lines at all, not even the employer record.
  if (plan.quantidade <= 0) return lines;
  if (plan.quantidade > kMaxRegistrosGerados) {
    throw std::invalid_argument("\"quantidade\" acima do máximo de " +
                                std::to_string(kMaxRegistrosGerados) + " registros");
  }
  if (plan.quantidade > 1 && plan.funcionarios.empty()) {
    throw std::invalid_argument("registros pedidos sem funcionários que os batam");
  }
  const RecordWriter writer(layout, plan.crc);
  std::int32_t nsr = first_nsr;
  // NSRs run from first_nsr to last inclusive, so exactly quantidade lines come out.
  const std::int32_t last = first_nsr + plan.quantidade - 1;
  lines.push_back(writer.Employer(nsr++, plan.inicio, employer, plan.responsavel));

  Minute now = plan.inicio;
  for (const auto& f : plan.funcionarios) {
    // A small count can end inside the inclusions: with quantidade 3 and five employees, only the
    // employer record and two inclusions are written.
    if (nsr > last) return lines;
    now += minutes{1};
    lines.push_back(writer.EmployeeChange(nsr++, now, u'I', f.chave, f.nome, plan.responsavel));
  }

  // Punches at the start of the working day, lunch out, lunch back, leaving;
  // each employee a minute after the previous one, a few minutes of jitter.
  static constexpr std::array<int, 4> kSlots = {8 * 60, 12 * 60, 13 * 60, 17 * 60 + 30};
  // Punches start at midnight of the day after inicio, so they always follow the inclusions.
  Minute day = std::chrono::floor<days>(plan.inicio) + days{1};
  size_t slot = 0;
  size_t who = 0;
  while (nsr <= last) {
    // Jitter depends only on the NSR and stays within 0 to 10 minutes for positive NSRs: NSR 5
    // gives 35 % 11 = 2.
    const int jitter = static_cast<int>((nsr * 7) % 11);
    now = day + minutes{kSlots[slot] + static_cast<int>(who) + jitter};
    // Multiples of 97 become adjustments instead of punches: 97 is odd and sets the clock back 5
    // minutes, while 194 sets it forward 7. who and slot do not move, so the punch that was due
    // comes on the next NSR with its own jitter.
    if (nsr % 97 == 0) {
      // The clock was set back or forward by a few minutes.
      const Minute after = now + minutes{(nsr % 2 == 0) ? 7 : -5};
      lines.push_back(writer.Adjustment(nsr++, now, after, plan.responsavel));
      continue;
    }
    // Checked after the adjustment, so an NSR that is a multiple of both 97 and 61 becomes an
    // adjustment. The code runs from 1 to 8: NSR 61 gives 61 % 8 + 1 = 6.
    if (layout == Layout::k671 && nsr % 61 == 0) {
      const int code = static_cast<int>(nsr % 8) + 1;
      lines.push_back(writer.Event(nsr++, now, code));
      continue;
    }
    lines.push_back(writer.Punch(nsr++, now, plan.funcionarios[who].chave));
    // Every employee punches in a slot before the next slot starts; after the fourth slot the next
    // day begins.
    if (++who == plan.funcionarios.size()) {
      who = 0;
      if (++slot == kSlots.size()) {
        slot = 0;
        day += days{1};
      }
    }
  }
  return lines;
}

}  // namespace quelvar::sdk::simulator
