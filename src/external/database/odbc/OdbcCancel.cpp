#include "external/database/odbc/OdbcCancel.h"

#include <map>
#include <thread>

#include "common/Mutex.h"
#include "common/StopRequest.h"

namespace quelvar::db::odbc {
namespace {

using Clock = std::chrono::steady_clock;

// How often the watcher looks at the stop request while a statement runs.
constexpr std::chrono::milliseconds kLook{100};

// The statements executing in this process, and the thread that cancels
// them when a stop is requested. The thread runs for the whole process and
// sleeps while no statement executes.
//
// Thread contract: Add and Remove from any executing thread; the watcher
// thread is its own.
class Watcher {
 public:
  static Watcher& Instance() {
    static Watcher watcher;
    return watcher;
  }

  // Wakes the watcher only when it sleeps for want of statements: a pass
  // runs thousands of statements a second, and waking it for each one cost
  // a thread switch per statement.
  void Add(SQLHSTMT statement) EXCLUDES(mutex_) {
    bool wake = false;
    {
      MutexLock lock(mutex_);
      executing_[statement] = Running{Clock::now(), false};
      wake = parked_;
    }
    if (wake) changed_.NotifyOne();
  }

  void Remove(SQLHSTMT statement) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    executing_.erase(statement);
  }

 private:
  struct Running {
    Clock::time_point since;
    bool cancelled = false;
  };

  Watcher() : thread_([this] { Watch(); }) {}
  ~Watcher() {
    {
      MutexLock lock(mutex_);
      quitting_ = true;
    }
    changed_.NotifyOne();
    thread_.join();
  }

  void Watch() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (!quitting_) {
      if (executing_.empty()) {
        parked_ = true;
        changed_.Wait(mutex_);
        parked_ = false;
        continue;
      }
      changed_.WaitUntil(mutex_, Clock::now() + kLook);
      if (!StopRequested()) continue;
      const auto now = Clock::now();
      for (auto& [statement, running] : executing_) {
        // Under the lock: the executing thread cannot return and free the
        // handle meanwhile.
        if (!running.cancelled && now - running.since >= kStopGrace) {
          SQLCancel(statement);
          running.cancelled = true;
        }
      }
    }
  }

  Mutex mutex_;
  CondVar changed_;
  std::map<SQLHSTMT, Running> executing_ GUARDED_BY(mutex_);
  bool quitting_ GUARDED_BY(mutex_) = false;
  // Asleep until a statement starts, not looking at the running ones.
  bool parked_ GUARDED_BY(mutex_) = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace

ExecutingStatement::ExecutingStatement(SQLHSTMT statement) : statement_(statement) {
  Watcher::Instance().Add(statement_);
}

ExecutingStatement::~ExecutingStatement() {
  Watcher::Instance().Remove(statement_);
}

}  // namespace quelvar::db::odbc
