#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "health/EventLogEntries.h"
#include "health/SystemEventLog.h"

namespace quelvar::health {

// The event source of the service in the Application log.
inline constexpr const char16_t* kFonteEventos = u"Quelvar";

// Writes a running instance's start, stop and alerts to the Windows
// Application log, one event per fact (the alert decisions already report
// each change of state once). The texts and levels are EventLogEntries'.
//
// The source should be registered (InstallEventSource) so that the Event
// Viewer finds the message table: then each event shows exactly its text.
// Unregistered, Windows still records the events and shows the text after a
// note that the description was not found.
//
// Thread contract: the handle is the system's and may be used from any
// thread; every method may be called from any thread once constructed.
class EventLogSink : public SystemEventLog {
 public:
  // Opens `source`. Never throws: a source that cannot be opened leaves the
  // sink closed (Opened() false), and every report is then dropped.
  explicit EventLogSink(std::u16string source = kFonteEventos);
  ~EventLogSink() override;
  EventLogSink(const EventLogSink&) = delete;
  EventLogSink& operator=(const EventLogSink&) = delete;

  bool Opened() const override { return handle_ != nullptr; }

  // Each returns whether the system took the event.
  bool Started(const StartFacts& facts) override;
  bool Stopped(std::u16string_view motivo) override;
  void Submit(const AlertEvent& event) override;
  bool Report(const EventEntry& entry);

 private:
  void* handle_ = nullptr;  // HANDLE of RegisterEventSourceW
};

// The registry key of `source` in the Application log, under
// HKEY_LOCAL_MACHINE.
std::u16string EventSourceKey(std::u16string_view source = kFonteEventos);

// Registers `source` in the Application log with `message_file` (the
// executable that carries the message table, i.e. quelvar.exe) as its
// EventMessageFile and the three levels as TypesSupported. An existing
// registration is updated. Needs an administrator. Throws std::runtime_error
// with the system's message.
void InstallEventSource(const std::filesystem::path& message_file,
                        std::u16string_view source = kFonteEventos);

}  // namespace quelvar::health
