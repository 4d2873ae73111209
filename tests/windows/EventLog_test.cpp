// The Windows event log writer under Wine. Wine's event log only traces
// what it is given (see docs/windows.md; eventlog_trace_test.sh reads that
// trace); what is checked here is what Wine does for real: the source's
// registration in the registry, and the message table inside quelvar.exe
// that the Event Viewer formats each event with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Utf.h"
#include "common/WinApi.h"
#include "health/windows/EventLogSink.h"

namespace quelvar::health {
namespace {

std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

// A value under HKEY_LOCAL_MACHINE\`key`; empty when missing.
std::wstring ReadString(const std::u16string& key, const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), name, RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   nullptr, value, &bytes) != ERROR_SUCCESS) {
    return L"";
  }
  return value;
}

TEST(EventLogTest, SourceRegistrationNamesTheMessageFileAndTheLevels) {
  // A source of this test's own: the suite's other programs share the prefix.
  const std::u16string source = u"QuelvarTeste" + ToU16(GetCurrentProcessId());
  const std::u16string key = EventSourceKey(source);
  EXPECT_EQ(key, u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + source);

  InstallEventSource(std::filesystem::path(L"C:\\Quelvar\\quelvar.exe"), source);
  EXPECT_EQ(ReadString(key, L"EventMessageFile"), L"C:\\Quelvar\\quelvar.exe");
  DWORD types = 0;
  DWORD bytes = sizeof types;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), L"TypesSupported", RRF_RT_REG_DWORD,
                         nullptr, &types, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(types, static_cast<DWORD>(EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE |
                                      EVENTLOG_INFORMATION_TYPE));
  // Registering again (a reinstall elsewhere) updates the file.
  InstallEventSource(std::filesystem::path(L"D:\\Outro\\quelvar.exe"), source);
  EXPECT_EQ(ReadString(key, L"EventMessageFile"), L"D:\\Outro\\quelvar.exe");

  RegDeleteKeyW(HKEY_LOCAL_MACHINE, Wide(key).c_str());
}

// What the Event Viewer does with each event: formats the source's message
// for the event's number with the event's strings. Every number the writer
// uses must show its text as it is, in whatever language the viewer asks
// for first (neutral, then the user's, falling back to US English).
TEST(EventLogTest, TheExecutablesMessageTableShowsEachEventsTextAsItIs) {
  const char* exe = std::getenv("QUELVAR_EXE");
  ASSERT_TRUE(exe && *exe) << "QUELVAR_EXE is not set (run through ctest)";
  HMODULE module = LoadLibraryExW(Wide(U16(exe)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  const std::wstring texto = L"Rel\u00f3gio 0001 - Galp\u00e3o: 100% \"ok\"\r\nsegunda linha %2";
  for (const EventId id : {EventId::kIniciado, EventId::kParado, EventId::kFalhando,
                           EventId::kRecuperado, EventId::kPerdido, EventId::kPassagem}) {
    for (const DWORD language : {DWORD{0}, DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}}) {
      const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(texto.c_str())};
      wchar_t* formatted = nullptr;
      const DWORD length = FormatMessageW(
          FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER |
              FORMAT_MESSAGE_ARGUMENT_ARRAY,
          module, static_cast<DWORD>(id), language, reinterpret_cast<wchar_t*>(&formatted), 0,
          reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
      ASSERT_GT(length, 0u) << "event " << static_cast<int>(id) << ", language " << language
                            << ": error " << GetLastError();
      std::wstring shown(formatted, length);
      LocalFree(formatted);
      // windmc ends each message with a line break.
      while (!shown.empty() && (shown.back() == L'\n' || shown.back() == L'\r')) shown.pop_back();
      EXPECT_EQ(shown, texto) << static_cast<int>(id);
    }
  }
  FreeLibrary(module);
}

TEST(EventLogTest, WriterTakesEveryKindOfEventOnAnUnregisteredSource) {
  EventLogSink sink(u"QuelvarTeste" + ToU16(GetCurrentProcessId()));
  ASSERT_TRUE(sink.Opened());
  StartFacts facts;
  facts.versao = u"0.1.0";
  facts.configuracoes = std::filesystem::path(L"C:\\Quelvar\\SISTEMA.INI");
  facts.banco = u"odbc";
  EXPECT_TRUE(sink.Started(facts));
  AlertEvent event{AlertKind::kFalhando, {}};
  event.saude.idrep = u"00014003750012347";
  sink.Submit(event);
  EXPECT_TRUE(sink.Report(AlertEntry({AlertKind::kPerdido, event.saude, 2})));
  EXPECT_TRUE(sink.Stopped(u"teste"));
}

}  // namespace
}  // namespace quelvar::health
