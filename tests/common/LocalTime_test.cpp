/*
 * These tests check IsoLocalTime and LocalMomentOf, which turn a moment, or a stored text such as
 * "2026-12-13 07:39:12", into ISO local time with the zone's offset. Utc builds exact UTC moments,
 * so the expectations do not depend on the machine's zone. The first test holds in any zone.
 * InZone sets TZ to fixed and summer-time zones and restores it after each test.
 */
#include "common/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/Utf.h"

namespace quelvar {
namespace {

// timegm and _mkgmtime read the fields as UTC, unlike mktime, which would apply the machine's
// zone.
std::chrono::system_clock::time_point Utc(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
#ifdef _WIN32
  return std::chrono::system_clock::from_time_t(_mkgmtime(&fields));
#else
  return std::chrono::system_clock::from_time_t(timegm(&fields));
#endif
}

// Whatever the machine's zone: the kept text of a moment and the moment give
// the same ISO time, and both carry an offset.
TEST(LocalTime, TextAndMomentAgreeInTheMachinesZone) {
  const auto moment = Utc(2026, 12, 13, 10, 39) + std::chrono::seconds(12);
  const std::u16string iso = IsoLocalTime(moment);
  // 25 = 19 characters for the date and time plus 6 for the offset, as in "-03:00".
  ASSERT_EQ(iso.size(), 25u) << Utf16ToUtf8(iso);
  EXPECT_TRUE(iso[19] == u'+' || iso[19] == u'-') << Utf16ToUtf8(iso);
  std::u16string kept = iso.substr(0, 19);
  // Putting a space in place of the "T" gives the stored form of the text.
  kept[10] = u' ';
  EXPECT_EQ(IsoLocalTime(kept), iso);
  // A fraction of a second is dropped from the result.
  EXPECT_EQ(IsoLocalTime(kept + u".123"), iso);
  EXPECT_EQ(LocalMomentOf(kept), moment);
  // Text that is not a full date and time comes back unchanged, and it yields no moment.
  for (const std::u16string unreadable : {u"", u"ontem", u"2026-12-13", u"2026-12-13 07:3x:12"}) {
    EXPECT_EQ(IsoLocalTime(unreadable), unreadable) << Utf16ToUtf8(unreadable);
    EXPECT_FALSE(LocalMomentOf(unreadable).has_value()) << Utf16ToUtf8(unreadable);
  }
}

#ifndef _WIN32
// A zone with summer time: the offset is the one in force at the time
// written, not now.
class InZone : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    setenv("TZ", zone, 1);
    // tzset makes the new TZ take effect for the C time functions.
    tzset();
  }
  void TearDown() override {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Captured when the fixture is built, before Use changes TZ.
  std::optional<std::string> previous_ =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(InZone, OffsetIsTheZonesAtThatTime) {
  Use("BRT3");
  EXPECT_EQ(IsoLocalTime(Utc(2026, 12, 13, 10, 39)), u"2026-12-13T07:39:00-03:00");
  EXPECT_EQ(IsoLocalTime(u"2026-12-13 07:39:12"), u"2026-12-13T07:39:12-03:00");
  Use("IST-5:30");
  EXPECT_EQ(IsoLocalTime(u"2026-12-13T07:39:12"), u"2026-12-13T07:39:12+05:30");
  // A rule-based zone, so the offset follows the date written: +02:00 in July and +01:00 in
  // December.
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(IsoLocalTime(u"2026-07-01 12:00:00"), u"2026-07-01T12:00:00+02:00");
  EXPECT_EQ(IsoLocalTime(u"2026-12-01 12:00:00"), u"2026-12-01T12:00:00+01:00");
  EXPECT_EQ(IsoLocalTime(Utc(2026, 7, 1, 10, 0)), u"2026-07-01T12:00:00+02:00");
}
#endif

}  // namespace
}  // namespace quelvar
