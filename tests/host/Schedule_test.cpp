/*
 * Drives the main window's sync timer through a fake clock and event loop, and checks when
 * collection passes start. Each pass is spotted by its "Falha ao conectar" log line. The moment of
 * that line is recorded and compared with the schedule expected for the TempoSinc setting and the
 * pass's duration. The status board's announced next pass must also match each real start.
 * Timer1.Tag serves as the tick counter: it starts at the configured value, the first tick comes 5
 * seconds after FormCreate, later ticks come every minute, and the timer is off while a pass runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "health/HealthStore.h"
#include "health/StatusBoard.h"
#include "host/HostTestSupport.h"
#include "ui/EventLoop.h"

namespace quelvar::host {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

struct ScheduleCase {
  const char* name;
  int temposinc_at_start;
  // It is written to SISTEMA.INI after FormCreate, so the counter is seeded from
  // temposinc_at_start while each later tick reads this value.
  std::optional<int> temposinc_after_start;  // written before the first tick
  minutes pass_takes;
  // These are offsets from the clock at start-up; the loop stops at 45 minutes, so the list holds
  // every start before then.
  std::vector<milliseconds> expected_starts;  // after start-up, within 45 minutes
};

std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) {
  return out << c.name;
}

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, PassesStartOnTheTicksOfTheCounter) {
  const ScheduleCase& c = GetParam();
  const auto ini = [](int temposinc) {
    return "[config]\ntemposinc=" + std::to_string(temposinc) + "\n" + testing::kConexaoImpossivel;
  };
  testing::MainWindowFixture f(ini(c.temposinc_at_start));
  ui::EventLoop loop(f.app.clock);
  loop.Add(f.fmMain->Timer1);
  const auto start = f.app.clock.Now();

  // The status page's "next pass", as shown before each pass, against the
  // moment the pass starts.
  health::StatusBoard board;
  std::vector<std::string> announced, started;
  std::vector<milliseconds> starts;
  f.fmMain->Memo1.OnAdd([&](const std::u16string& line) {
    // Only the pass's connection-failure line counts as a start; any other log line is ignored.
    if (line.find(u"Falha ao conectar") == std::u16string::npos) return;
    starts.push_back(std::chrono::duration_cast<milliseconds>(f.app.clock.Now() - start));
    announced.push_back(Utf16ToUtf8(board.Current()->proxima_passagem));
    std::u16string now = health::HoraIso(f.app.clock.Now());
    // Position 10 of an ISO date-time is the 'T' separator; the board shows a space there, so the
    // two texts must match that way.
    now[10] = u' ';
    started.push_back(Utf16ToUtf8(now));
    // Advancing the clock inside the callback makes the pass last pass_takes of simulated time, so
    // the next count begins only after it. For example, T10 with a 3-minute pass gives starts at 5
    // s, 13 min 5 s and 26 min 5 s.
    f.app.clock.Advance(c.pass_takes);  // the pass's own duration
  });
  f.fmMain->FormCreate();
  if (c.temposinc_after_start) {
    testing::WriteText(f.dir.Path() / "SISTEMA.INI", ini(*c.temposinc_after_start));
  }
  // The board is detached at the end because it is declared after the fixture and so is destroyed
  // before it.
  f.fmMain->UsaSituacao(&board, nullptr);
  loop.Run([] { return false; }, start + minutes(45));
  f.fmMain->UsaSituacao(nullptr, nullptr);

  EXPECT_EQ(starts, c.expected_starts);
  // Each announced next pass must equal the moment that pass really started.
  EXPECT_EQ(announced, started);
  EXPECT_TRUE(f.fmMain->Timer1.Enabled());
  // After the first 5-second tick the interval stays at one minute.
  EXPECT_EQ(f.fmMain->Timer1.Interval(), milliseconds(60000));
}

// This is the time of the first tick, matching the 5000 ms interval that FormCreate sets.
const auto kFirst = seconds(5);

INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    ::testing::Values(
        // The counter starts at T, so the first tick already starts a pass;
        // after that T minutes from the end of each pass.
        ScheduleCase{"T10",
                     10,
                     {},
                     minutes(3),
                     {kFirst, kFirst + minutes(13), kFirst + minutes(26), kFirst + minutes(39)}},
        ScheduleCase{"T0",
                     0,
                     {},
                     minutes(0),
                     [] {
                       // T0 with instant passes starts one every minute, 45 starts in all.
                       // Negative likewise waits only one tick after each 20-minute pass, which
                       // gives starts at 21 and 42 minutes.
                       std::vector<milliseconds> all;
                       for (int i = 0; i < 45; ++i) all.push_back(kFirst + minutes(i));
                       return all;
                     }()},
        ScheduleCase{
            "T1TakesTwo",
            1,
            {},
            minutes(2),
            {kFirst, kFirst + minutes(3), kFirst + minutes(6), kFirst + minutes(9),
             kFirst + minutes(12), kFirst + minutes(15), kFirst + minutes(18), kFirst + minutes(21),
             kFirst + minutes(24), kFirst + minutes(27), kFirst + minutes(30), kFirst + minutes(33),
             kFirst + minutes(36), kFirst + minutes(39), kFirst + minutes(42)}},
        ScheduleCase{
            "Negative", -5, {}, minutes(20), {kFirst, kFirst + minutes(21), kFirst + minutes(42)}},
        // Raised from 10 to 20 before the first tick: the counter reaches 20
        // at the tenth tick, 9 minutes and 5 seconds after start-up.
        ScheduleCase{
            "Raised10To20", 10, 20, minutes(0), {kFirst + minutes(9), kFirst + minutes(29)}},
        // Lowered: read afresh at every tick, the first tick still starts one.
        ScheduleCase{"Lowered10To2", 10, 2, minutes(0),
                     [] {
                       // From the second tick on, the counter is compared with 2. After the pass
                       // at 5 s, the next comes two ticks later, so passes fall on every even
                       // minute, 23 starts in all.
                       std::vector<milliseconds> all;
                       for (int i = 0; i < 45; i += 2) all.push_back(kFirst + minutes(i));
                       return all;
                     }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Schedule, TimerIsOffDuringThePassAndTheCounterRestarts) {
  testing::MainWindowFixture f(std::string("[config]\n") + testing::kConexaoImpossivel);
  f.fmMain->FormCreate();
  EXPECT_EQ(f.fmMain->Timer1.Tag, 10);
  EXPECT_EQ(f.fmMain->Timer1.Interval(), milliseconds(5000));
  // This starts true and is ANDed with the timer state at every log line, so a single enabled
  // sighting during the pass leaves it true.
  bool enabled_during_pass = true;
  f.fmMain->Memo1.OnAdd([&](const std::u16string&) {
    enabled_during_pass = enabled_during_pass && f.fmMain->Timer1.Enabled();
  });
  // The handler is called directly: the default counter of 10 already triggers a pass on this
  // tick.
  f.fmMain->Timer1Timer(f.fmMain->Timer1);
  EXPECT_FALSE(enabled_during_pass);
  // The counter restarts at zero after the pass, and the timer is turned back on.
  EXPECT_EQ(f.fmMain->Timer1.Tag, 0);
  EXPECT_TRUE(f.fmMain->Timer1.Enabled());
  EXPECT_EQ(f.fmMain->UltimaPassagem(), ResultadoPassagem::kFalhaConexao);
}

}  // namespace
}  // namespace quelvar::host
