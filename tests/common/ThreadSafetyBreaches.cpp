// Compiled, never run: each BREACH is a fault the lock analysis must refuse
// (see the ThreadSafety.* tests in tests/CMakeLists.txt); without BREACH the
// same code, correctly locked, must compile.
#include "common/Mutex.h"

namespace quelvar {
namespace {

class Counter {
 public:
  void Bump() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    BumpLocked();
  }
  int Read() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (count_ == 0) changed_.Wait(mutex_);
    return count_;
  }
  // With the lock let go for a stretch and taken again.
  int CallOut() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    lock.Unlock();
    lock.Lock();
    return count_;
  }

#if BREACH == 1  // reads without the lock
  int Peek() {
    return count_;
  }
#elif BREACH == 2  // writes without the lock
  void Reset() {
    count_ = 0;
  }
#elif BREACH == 3  // calls what needs the lock without it
  void BumpUnlocked() {
    BumpLocked();
  }
#elif BREACH == 4  // reads after letting the lock go
  int Late() {
    MutexLock lock(mutex_);
    lock.Unlock();
    return count_;
  }
#elif BREACH == 5  // waits without holding the lock
  void WaitUnlocked() {
    changed_.Wait(mutex_);
  }
#elif BREACH == 6  // locks twice
  void Twice() {
    MutexLock lock(mutex_);
    Bump();
  }
#endif

 private:
  void BumpLocked() REQUIRES(mutex_) {
    ++count_;
    changed_.NotifyAll();
  }

  Mutex mutex_;
  CondVar changed_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace
}  // namespace quelvar

int main() {
  quelvar::Counter counter;
  counter.Bump();
  return counter.Read() + counter.CallOut() == 2 ? 0 : 1;
}
