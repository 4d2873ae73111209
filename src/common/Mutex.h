#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/ThreadSafety.h"

namespace quelvar {

// A std::mutex that the thread safety analysis knows as a lock (the
// standard library's carries no annotations). Held through MutexLock.
//
// Thread contract: like std::mutex, Lock and Unlock from any thread; the
// thread that locked unlocks.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex for its scope. Unlock and Lock let go of it for a stretch
// within the scope (a callback that must not run under the lock); the
// destructor unlocks only when held.
//
// Thread contract: belongs to the thread that made it.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() RELEASE() {
    if (held_) mutex_.Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() RELEASE() {
    held_ = false;
    mutex_.Unlock();
  }
  void Lock() ACQUIRE() {
    mutex_.Lock();
    held_ = true;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

// A condition variable for Mutex. Each wait takes the mutex its caller
// holds, unlocks it while waiting and holds it again on return. Wakeups may
// be spurious: callers wait in a loop on their condition, written out where
// the lock is held, so the analysis checks the reads of guarded data there
// (it does not see into a predicate lambda).
//
// Thread contract: waits and notifications from any thread.
class CondVar {
 public:
  void Wait(Mutex& mutex) REQUIRES(mutex) {
    // The documented escape from the analysis: std::condition_variable
    // waits on a std::unique_lock of the very std::mutex the caller holds.
    // The unique_lock adopts it for the wait and gives it back locked, so
    // ownership stays with the caller's MutexLock.
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();
  }
  // False once `deadline` has passed.
  bool WaitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    const std::cv_status status = changed_.wait_until(lock, deadline);
    lock.release();
    return status == std::cv_status::no_timeout;
  }
  void NotifyOne() noexcept { changed_.notify_one(); }
  void NotifyAll() noexcept { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace quelvar
