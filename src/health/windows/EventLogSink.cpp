/*
 * Sends the service's start, stop and alert facts to the Windows Application log, and registers
 * the event source in the registry. The constructor opens the source handle once and the
 * destructor deregisters it. Started, Stopped and Submit each turn their fact into an EventEntry
 * and pass it to Report, which converts the text and makes one ReportEventW call.
 * InstallEventSource works on the registry alone, under the key EventSourceKey builds, and needs
 * no open sink.
 */
#include "health/windows/EventLogSink.h"

#include <memory>

#include "common/WinApi.h"
#include "common/SystemError.h"

namespace quelvar::health {
namespace {

// Copies each UTF-16 code unit into a wchar_t without decoding; on Windows, where wchar_t is 16
// bits, the text comes out unchanged.
std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

WORD TypeOf(EventLevel level) {
  switch (level) {
    case EventLevel::kInformation:
      return EVENTLOG_INFORMATION_TYPE;
    case EventLevel::kWarning:
      return EVENTLOG_WARNING_TYPE;
    case EventLevel::kError:
      return EVENTLOG_ERROR_TYPE;
  }
  // Reached only for a value outside the three enumerators, which is then logged as an error.
  return EVENTLOG_ERROR_TYPE;
}

struct KeyCloser {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

}  // namespace

EventLogSink::EventLogSink(std::u16string source)
    : handle_(RegisterEventSourceW(nullptr, Wide(source).c_str())) {}

EventLogSink::~EventLogSink() {
  if (handle_) DeregisterEventSource(static_cast<HANDLE>(handle_));
}

bool EventLogSink::Started(const StartFacts& facts) {
  return Report(StartedEntry(facts));
}

bool EventLogSink::Stopped(std::u16string_view motivo) {
  return Report(StoppedEntry(motivo));
}

void EventLogSink::Submit(const AlertEvent& event) {
  // An alert the log did not take has no other place to go: the alert
  // command and the activity log report it on their own.
  Report(AlertEntry(event));
}

bool EventLogSink::Report(const EventEntry& entry) {
  if (!handle_) return false;
  const std::wstring text = Wide(entry.text);
  // The entry's whole text is the single insertion string: the call passes count 1, category 0,
  // the entry's id as event id, no user SID and no raw data.
  const wchar_t* strings[] = {text.c_str()};
  return ReportEventW(static_cast<HANDLE>(handle_), TypeOf(entry.level), 0,
                      static_cast<DWORD>(entry.id), nullptr, 1, 0, strings, nullptr) != FALSE;
}

std::u16string EventSourceKey(std::u16string_view source) {
  return u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + std::u16string(source);
}

void InstallEventSource(const std::filesystem::path& message_file, std::u16string_view source) {
  HKEY raw = nullptr;
  LSTATUS status =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(EventSourceKey(source)).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw, nullptr);
  if (status != ERROR_SUCCESS) throw SystemError("Fonte de eventos não registrada", status);
  // From here the key is closed on every exit, whether or not a later call throws.
  const Key key(raw);
  const std::wstring file = message_file.wstring();
  status = RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                          reinterpret_cast<const BYTE*>(file.c_str()),
                          static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) throw SystemError("Fonte de eventos não registrada", status);
  // The bit mask of the three levels that TypeOf can produce.
  const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  status = RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&types), sizeof types);
  if (status != ERROR_SUCCESS) throw SystemError("Fonte de eventos não registrada", status);
}

}  // namespace quelvar::health
