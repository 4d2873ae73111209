/*
 * Drives Timer through an EventLoop on a VirtualClock, so every tick lands on an exact simulated
 * millisecond, and checks ConsoleApplication and ConsoleFrontEnd over the same pieces.
 * TimerFixture puts one 1000 ms timer into the loop and records each tick as the time elapsed
 * since the fixture was built. RunFor then lets the loop run until the clock reaches a deadline.
 * The timer tests read that record to see when a countdown starts over, including from inside the
 * handler. The stop-request test shows a pending stop winning over ticks that are already due.
 */
#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ui/ConsoleApplication.h"
#include "ui/ConsoleFrontEnd.h"
#include "ui/EventLoop.h"
#include "ui/StopRequest.h"
#include "ui/VirtualClock.h"

namespace quelvar::ui {
namespace {

using std::chrono::milliseconds;

struct TimerFixture {
  VirtualClock clock;
  EventLoop loop{clock};
  Timer timer{clock, milliseconds(1000)};
  std::vector<milliseconds> ticks;
  // This is captured after the clock member exists, so every recorded tick is measured from the
  // fixture's own start.
  const std::chrono::system_clock::time_point start = clock.Now();

  TimerFixture() {
    loop.Add(timer);
    timer.OnTimer = [this](Timer&) {
      ticks.push_back(std::chrono::duration_cast<milliseconds>(clock.Now() - start));
    };
  }
  void RunFor(milliseconds span) {
    // The predicate never asks to stop, so only the deadline ends the run; a tick due exactly at
    // the deadline still fires, as the 3600 ms case shows.
    loop.Run([] { return false; }, clock.Now() + span);
  }
};

TEST(Timer, TicksEveryIntervalWhileEnabled) {
  TimerFixture f;
  f.RunFor(milliseconds(3500));
  EXPECT_EQ(f.ticks, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000),
                                                milliseconds(3000)}));
}

TEST(Timer, NewIntervalAndSwitchingOnRestartTheCountdown) {
  TimerFixture f;
  f.clock.Advance(milliseconds(900));
  f.timer.SetInterval(milliseconds(1000));  // unchanged: the countdown goes on
  f.RunFor(milliseconds(200));
  ASSERT_EQ(f.ticks.size(), 1u);
  EXPECT_EQ(f.ticks[0], milliseconds(1000));

  f.clock.Advance(milliseconds(500));       // 1600
  f.timer.SetInterval(milliseconds(2000));  // changed: due at 3600
  f.RunFor(milliseconds(1999));
  EXPECT_EQ(f.ticks.size(), 1u);
  f.RunFor(milliseconds(1));
  EXPECT_EQ(f.ticks.back(), milliseconds(3600));

  f.timer.SetEnabled(false);
  f.RunFor(milliseconds(10000));
  EXPECT_EQ(f.ticks.size(), 2u);
  f.timer.SetEnabled(true);  // at 13600: due at 15600
  f.RunFor(milliseconds(2000));
  EXPECT_EQ(f.ticks.back(), milliseconds(15600));
}

TEST(Timer, HandlerMayStopAndChangeItsTimer) {
  TimerFixture f;
  f.timer.OnTimer = [&f](Timer& sender) {
    f.ticks.push_back(std::chrono::duration_cast<milliseconds>(f.clock.Now() - f.start));
    sender.SetInterval(milliseconds(60000));
    sender.SetEnabled(false);
    f.clock.Advance(milliseconds(5000));  // a long handler
    sender.SetEnabled(true);
  };
  // The first tick comes at 1000. The handler leaves the clock at 6000 and re-enables with 60000,
  // so the next tick falls at 66000. That handler ends at 71000, which puts the following tick at
  // 131000, past the 130000 deadline: exactly two ticks.
  f.RunFor(milliseconds(130000));
  // The next countdown starts when the handler switches the timer on again.
  EXPECT_EQ(f.ticks, (std::vector<milliseconds>{milliseconds(1000), milliseconds(66000)}));
}

TEST(ConsoleApplication, ProcessMessagesRunsDueTicksAndHasNoOperator) {
  TimerFixture f;
  ConsoleApplication app(f.clock, f.loop);
  app.ProcessMessages();
  EXPECT_TRUE(f.ticks.empty());
  app.Time().Sleep(milliseconds(1000));
  app.ProcessMessages();
  EXPECT_EQ(f.ticks.size(), 1u);
  EXPECT_FALSE(app.MessageBox(u"Erro ao enviar"));
}

TEST(ConsoleApplication, StopRequestIsSeenByTheIdleLoopBeforeAnyTick) {
  // The request is process-wide; CTest runs every test in a process of its own.
  TimerFixture f;
  EXPECT_FALSE(StopRequested());
  RequestStop(15);
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(StopReason(), 15);
  // The idle loop sees it too, before any further tick.
  f.clock.Sleep(milliseconds(5000));
  // Five seconds of ticks are already due, yet the loop returns on the predicate before running
  // any of them.
  f.loop.Run([] { return StopRequested(); });
  EXPECT_TRUE(f.ticks.empty());
}

TEST(ConsoleFrontEnd, PrintsEachLineAsAddedAndTheStatusWhenAsked) {
  std::ostringstream out;
  ConsoleFrontEnd console(out);
  TextList log;
  Caption status;
  console.AttachLog(log);
  status.Set(u"not shown");
  log.Add(u"10:00:00,000 - Verificando: 1 - Recepção");
  EXPECT_EQ(out.str(), "10:00:00,000 - Verificando: 1 - Recepção\n");
  console.AttachStatus(status);
  log.Clear();
  // An empty line still prints its own line break.
  log.Add(u"");
  status.Set(u"NSR: 000000123");
  EXPECT_EQ(out.str(), "10:00:00,000 - Verificando: 1 - Recepção\n\nstatus: NSR: 000000123\n");
}

}  // namespace
}  // namespace quelvar::ui
