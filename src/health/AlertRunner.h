#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "common/Mutex.h"
#include "health/AlertDecision.h"
#include "health/AlertSink.h"

namespace quelvar::health {

// The details of an alert as its command reads them on standard input.
std::string AlertPayload(const AlertEvent& event, std::chrono::system_clock::time_point moment);
// One line for a mail subject or a chat message.
std::u16string AlertMessage(const AlertEvent& event);

// What one alert command came to: an activity-log line and the moment the
// command ended.
struct AlertReport {
  std::chrono::system_clock::time_point quando;
  std::u16string texto;
};

// Runs the administrator's alert command (`comandoalerta`) once per event on
// a thread of its own, one command at a time, each ended after `limit`, so
// that an alert never holds up a pass.
//
// Thread contract: every public method may be called from any thread. The
// runner's own thread never writes the activity log, which belongs to the
// main window's thread: what each run came to is kept, with the moment the
// command ended, until that thread takes it (TakeReports) and logs it with
// that moment.
class AlertRunner : public AlertSink {
 public:
  explicit AlertRunner(std::string command,
                       std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Runs the alerts still queued (each within its limit), then joins.
  ~AlertRunner() override;
  AlertRunner(const AlertRunner&) = delete;
  AlertRunner& operator=(const AlertRunner&) = delete;

  void Submit(const AlertEvent& event) override EXCLUDES(mutex_);
  // True when every alert submitted so far has finished within `limit`.
  bool WaitIdle(std::chrono::milliseconds limit) EXCLUDES(mutex_);
  // The outcomes of the commands ended since the last call, in the order
  // they ended.
  std::vector<AlertReport> TakeReports() EXCLUDES(mutex_);

 private:
  void Work() EXCLUDES(mutex_);
  bool Idle() const REQUIRES(mutex_) { return queue_.empty() && !running_one_; }
  std::u16string Run(const AlertEvent& event) const;

  const std::string command_;
  const std::chrono::milliseconds limit_;
  Mutex mutex_;
  CondVar changed_;
  std::deque<AlertEvent> queue_ GUARDED_BY(mutex_);
  bool running_one_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::vector<AlertReport> reports_ GUARDED_BY(mutex_);
  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace quelvar::health
