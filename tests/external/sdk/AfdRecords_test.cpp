/*
 * Checks the pieces that build simulated clock record files. These are CRC-16 in two variants, the
 * punch line each layout writes, minute parsing, whole generated batches, and the CPF, PIS and
 * CNPJ check-digit validators. GenerateRecords turns a RecordPlan, a layout and an employer into
 * numbered lines. The line checks here reuse CrcHex and the validators tested alongside.
 */
#include "external/sdk/simulator/AfdRecords.h"

#include <gtest/gtest.h>

#include <set>

#include "common/Utf.h"
#include "external/sdk/simulator/CheckDigits.h"
#include "external/sdk/simulator/Crc16.h"

namespace quelvar::sdk::simulator {
namespace {

// Builds an employee with only a name and a key. Every other field keeps its default.
Employee Who(std::u16string nome, std::u16string chave) {
  Employee e;
  e.nome = std::move(nome);
  e.chave = std::move(chave);
  return e;
}

TEST(Crc16Test, MatchesTheCatalogueCheckValuesAndTheRecordVectors) {
  // "123456789" is the usual check input for CRC catalogues. Each variant must give its published
  // check value for it.
  EXPECT_EQ(CrcHex(u"123456789", CrcVariant::kKermit), u"2189");
  EXPECT_EQ(CrcHex(u"123456789", CrcVariant::kModbus), u"4B37");
  // These two vectors differ only in where the CPF's padding goes: a trailing space versus a zero
  // after the offset. They give different CRCs, which shows the CRC covers the whole prefix.
  EXPECT_EQ(CrcHex(u"00000012332024-03-15T08:01:00-030012345678909 ", CrcVariant::kModbus),
            u"0C62");
  EXPECT_EQ(CrcHex(u"00000012332024-03-15T08:01:00-0300012345678909", CrcVariant::kModbus),
            u"0656");
}

TEST(RecordWriterTest, PunchesInBothLayouts) {
  const Minute when = ParseMinute("2024-03-15T08:01");
  // In layout k671 a punch is the 9-digit NSR, type 3, the ISO time with offset, the key padded to
  // 12 digits and a space, then a 4-hex CRC. Layout k1510 uses ddMMyyyy and hhmm and carries no
  // CRC.
  EXPECT_EQ(RecordWriter(Layout::k671, CrcVariant::kKermit).Punch(123, when, u"12345678909"),
            u"00000012332024-03-15T08:01:00-030012345678909 DD67");
  EXPECT_EQ(RecordWriter(Layout::k1510, CrcVariant::kKermit).Punch(123, when, u"12345678900"),
            u"0000001233150320240801012345678900");
}

TEST(RecordWriterTest, RejectsMalformedDates) {
  // The inputs are refused for four reasons: a day that does not exist, a space where T belongs,
  // hour 24, and an empty string.
  for (const char* bad : {"2024-02-30T08:00", "2024-03-15 08:00", "2024-03-15T24:00", ""}) {
    EXPECT_THROW(ParseMinute(bad), std::invalid_argument) << bad;
  }
}

// Every generated line has its layout's length for its type, NSRs run on
// without gaps, and lines of the current layout carry a correct CRC.
TEST(GenerateRecordsTest, LinesHaveTheLayoutsLengthsSequenceAndCrc) {
  Employer employer{kTipoCnpj, u"11222333000181", u"", u"HALVORET LTDA", u"MATRIZ"};
  RecordPlan plan;
  plan.quantidade = 250;
  plan.inicio = ParseMinute("2026-11-02T07:00");
  plan.funcionarios = {Who(u"ANA", u"12345678909"), Who(u"BRUNO", u"52998224725")};
  plan.responsavel = u"71460238001";

  struct Expectation {
    Layout layout;
    CrcVariant crc;
    std::map<char16_t, size_t> lengths;
  };
  // Layout k671 has line types 2 to 6 and k1510 only 2 to 5, each type with a fixed length. Both
  // CRC variants give the same lengths.
  const Expectation cases[] = {
      {Layout::k671,
       CrcVariant::kKermit,
       {{u'2', 331}, {u'3', 50}, {u'4', 73}, {u'5', 118}, {u'6', 36}}},
      {Layout::k671,
       CrcVariant::kModbus,
       {{u'2', 331}, {u'3', 50}, {u'4', 73}, {u'5', 118}, {u'6', 36}}},
      {Layout::k1510, CrcVariant::kKermit, {{u'2', 299}, {u'3', 34}, {u'4', 34}, {u'5', 87}}},
  };
  for (const auto& c : cases) {
    plan.crc = c.crc;
    const auto lines = GenerateRecords(plan, c.layout, employer, 1);
    ASSERT_EQ(lines.size(), 250u);
    // The first line of every batch is the employer record, type 2.
    EXPECT_EQ(lines[0][9], u'2');
    std::set<char16_t> types;
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      // Adding 1000000001 and dropping the leading 1 gives the nine-digit NSR. For i = 0 that is
      // "000000001", so NSRs here start at 1 with no gaps.
      ASSERT_EQ(line.substr(0, 9), ToU16(1000000001 + static_cast<long long>(i)).substr(1));
      const char16_t type = line[9];
      types.insert(type);
      ASSERT_EQ(c.lengths.count(type), 1u) << Utf16ToUtf8(line);
      EXPECT_EQ(line.size(), c.lengths.at(type)) << Utf16ToUtf8(line);
      // Type 6 lines carry no CRC. Every other k671 line ends with the CRC of everything before
      // its last four characters.
      if (c.layout == Layout::k671 && type != u'6') {
        EXPECT_EQ(line.substr(line.size() - 4),
                  CrcHex(std::u16string_view(line).substr(0, line.size() - 4), c.crc))
            << Utf16ToUtf8(line);
      }
    }
    EXPECT_EQ(types.size(), c.lengths.size());  // every type of the layout occurs
    EXPECT_EQ(lines, GenerateRecords(plan, c.layout, employer, 1));  // deterministic
  }
}

TEST(GenerateRecordsTest, PunchesNeedSomeoneToPunch) {
  RecordPlan plan;
  plan.quantidade = 2;
  // Two records need at least one punch, and with no employees nobody can punch, so generation
  // throws.
  EXPECT_THROW(GenerateRecords(plan, Layout::k671, {}, 1), std::invalid_argument);
  plan.quantidade = 1;  // the employer record alone is fine
  EXPECT_EQ(GenerateRecords(plan, Layout::k671, {}, 1).size(), 1u);
}

TEST(CheckDigitsTest, DocumentNumbers) {
  EXPECT_TRUE(IsCpf(u"12345678909"));
  EXPECT_TRUE(IsCpf(u"52998224725"));
  // This is the valid CPF above with its last check digit changed.
  EXPECT_FALSE(IsCpf(u"12345678900"));  // wrong check digit
  EXPECT_FALSE(IsCpf(u"1234567890"));   // ten digits
  EXPECT_FALSE(IsCpf(u"123.456.789-09"));
  EXPECT_FALSE(IsCpf(u""));
  EXPECT_TRUE(IsPis(u"12034567899"));
  EXPECT_FALSE(IsPis(u"12034567898"));
  EXPECT_TRUE(IsCnpj(u"11222333000181"));
  EXPECT_FALSE(IsCnpj(u"11222333000180"));
}

}  // namespace
}  // namespace quelvar::sdk::simulator
