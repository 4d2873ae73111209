// The condition variable lends the caller's lock to the wait and gives it
// back held: a waiter must let others in while it waits, and hold the lock
// again when it returns (a lock lost or unlocked twice shows here, and under
// ThreadSanitizer as a race).
#include "common/Mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace quelvar {
namespace {

using namespace std::chrono_literals;

class Mailbox {
 public:
  void Put(int value) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    value_ = value;
    changed_.NotifyAll();
  }
  // The value once one was put, or 0 when `limit` passes first.
  int Take(std::chrono::milliseconds limit) EXCLUDES(mutex_) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    MutexLock lock(mutex_);
    while (value_ == 0) {
      if (!changed_.WaitUntil(mutex_, deadline)) break;
    }
    return std::exchange(value_, 0);
  }

 private:
  Mutex mutex_;
  CondVar changed_;
  int value_ GUARDED_BY(mutex_) = 0;
};

TEST(CondVarTest, WaiterLetsThePutterInAndWakesWithTheValue) {
  Mailbox box;
  std::thread putter([&box] {
    std::this_thread::sleep_for(20ms);
    box.Put(7);
  });
  EXPECT_EQ(box.Take(10s), 7);
  putter.join();
  // The lock came back held and was let go once: the box is usable again.
  box.Put(8);
  EXPECT_EQ(box.Take(0ms), 8);
}

TEST(CondVarTest, WaitUntilEndsAtTheDeadlineWithTheLockHeld) {
  Mailbox box;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(box.Take(50ms), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  box.Put(3);
  EXPECT_EQ(box.Take(0ms), 3);
}

}  // namespace
}  // namespace quelvar
