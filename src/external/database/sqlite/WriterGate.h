#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "common/Mutex.h"

namespace quelvar::db::sqlite {

// SQLite lets one connection write a database at a time; the others wait in
// their busy handler, which can only sleep and try again. Between the workers
// of one process that turns into a crowd of sleepers that wake too late or
// all at once. So the writers of one process to one database file queue
// here first, and are woken the moment the gate is free; the busy handler is
// left to wait for other processes only.
//
// Shared by every thread of the process: For and both members may be called
// from any thread. A gate entered must be left by the thread that entered it.
// A session holds the gate across calls (from its first write to the end of
// its transaction), which the compiler's lock analysis cannot follow: the
// gate is no lock to the analysis, only its holder is data under its mutex.
// (It is not a std::timed_mutex either: ThreadSanitizer does not see that
// one's timed lock, and would report each Leave as a stray unlock.)
class WriterGate {
 public:
  // The gate of a database file, by the path SQLite reports for it. Gates
  // live as long as the process.
  static WriterGate& For(const std::string& file);

  // Waits for the gate up to `limit`, giving up early when a stop is
  // requested, and at once when the calling thread holds it already (two
  // connections of one thread: the second could only wait for the first).
  // True when entered.
  bool Enter(std::chrono::milliseconds limit) EXCLUDES(mutex_);
  void Leave() EXCLUDES(mutex_);

 private:
  Mutex mutex_;
  CondVar freed_;
  std::thread::id holder_ GUARDED_BY(mutex_);  // none: the gate is free
};

}  // namespace quelvar::db::sqlite
