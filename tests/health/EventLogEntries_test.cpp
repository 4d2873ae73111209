// What the event log receives: one level and one fixed number per kind of
// fact, and the same words as the alert command.
#include "health/EventLogEntries.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "health/AlertRunner.h"

namespace quelvar::health {
namespace {

// Builds one event of the given kind on a fixed clock with three failures in a row. Only a
// kPerdido event gets novos_perdidos = 2, which gives the "2 registro(s) perdido(s)" case below a
// number to find; every other kind carries zero.
AlertEvent Event(AlertKind kind) {
  AlertEvent event{kind, {}};
  event.saude.idrep = u"00014003750012347";
  event.saude.descricao = u"Galpão norte";
  event.saude.falhas_seguidas = 3;
  event.saude.ultima_falha = u"Falha ao obter número do coletor: Timeout";
  event.novos_perdidos = kind == AlertKind::kPerdido ? 2 : 0;
  return event;
}

TEST(EventLogEntriesTest, EachAlertKindHasItsLevelAndNumberAndTheAlertsWords) {
  struct Case {
    AlertKind kind;
    EventLevel level;
    EventId id;
    const char16_t* says;
  };
  // Each of the four alert kinds is paired with the level and id its entry must carry and a piece
  // of the alert's own wording. For example, kFalhando with falhas_seguidas 3 must say "3
  // passagens seguidas".
  const Case cases[] = {
      {AlertKind::kFalhando, EventLevel::kWarning, EventId::kFalhando, u"3 passagens seguidas"},
      {AlertKind::kRecuperado, EventLevel::kInformation, EventId::kRecuperado,
       u"voltou a comunicar"},
      {AlertKind::kPerdido, EventLevel::kError, EventId::kPerdido, u"2 registro(s) perdido(s)"},
      {AlertKind::kPassagem, EventLevel::kError, EventId::kPassagem, u"Passagem não executada"},
  };
  for (const Case& c : cases) {
    const AlertEvent event = Event(c.kind);
    const EventEntry entry = AlertEntry(event);
    EXPECT_EQ(entry.level, c.level) << AlertKindName(c.kind);
    EXPECT_EQ(entry.id, c.id) << AlertKindName(c.kind);
    // The whole text is compared with AlertMessage, so the event log and the alert command share
    // one wording. The find below only pins one piece of it for each kind.
    EXPECT_EQ(entry.text, AlertMessage(event)) << AlertKindName(c.kind);
    EXPECT_NE(entry.text.find(c.says), std::u16string::npos) << Utf16ToUtf8(entry.text);
  }
}

TEST(EventLogEntriesTest, StartAndStopSayWhatRunsAndWhy) {
  StartFacts facts;
  facts.versao = u"0.1.0";
  facts.configuracoes = std::filesystem::path(u"C:/Quelvar/SISTEMA.INI");
  facts.banco = u"odbc: Driver=SQL Server;Server=SERVIDOR";
  facts.relogios_simultaneos = 4;
  const EventEntry started = StartedEntry(facts);
  EXPECT_EQ(started.level, EventLevel::kInformation);
  EXPECT_EQ(started.id, EventId::kIniciado);
  for (const std::u16string& part :
       {std::u16string(u"Quelvar 0.1.0 iniciado"), std::u16string(u"C:/Quelvar/SISTEMA.INI"),
        std::u16string(u"Driver=SQL Server;Server=SERVIDOR"),
        std::u16string(u"ao mesmo tempo: 4")}) {
    EXPECT_NE(started.text.find(part), std::u16string::npos) << Utf16ToUtf8(started.text);
  }
  // With no database configured, the start entry must say "não configurado" instead of leaving the
  // database part blank.
  facts.banco.clear();
  EXPECT_NE(StartedEntry(facts).text.find(u"não configurado"), std::u16string::npos);

  const EventEntry stopped = StoppedEntry(u"serviço parado");
  EXPECT_EQ(stopped.level, EventLevel::kInformation);
  EXPECT_EQ(stopped.id, EventId::kParado);
  EXPECT_EQ(stopped.text, u"Quelvar parado: serviço parado");
  // An empty reason drops the colon along with it, leaving only "Quelvar parado".
  EXPECT_EQ(StoppedEntry(u"").text, u"Quelvar parado");
}

TEST(EventLogEntriesTest, ATextTheSystemWouldRefuseIsCutWithoutSplittingACharacter) {
  AlertEvent event = Event(AlertKind::kPassagem);
  // A failure text of astral characters (two code units each) after an odd
  // start, long enough that the cut falls between the halves of one.
  event.saude.ultima_falha = u"x";
  // Grows the failure text past kMaiorTextoEvento + 10 code units. AlertMessage adds its own words
  // around it, so the message is surely longer than the limit.
  while (event.saude.ultima_falha.size() < kMaiorTextoEvento + 10) {
    event.saude.ultima_falha += u"\U0001F600";
  }
  // The code unit at position kMaiorTextoEvento - 1 must be a high surrogate, or the test would
  // not exercise a split pair. The assert stops the test if a change of wording shifts the parity.
  const char16_t last_kept = AlertMessage(event)[kMaiorTextoEvento - 1];
  ASSERT_TRUE(last_kept >= 0xD800 && last_kept <= 0xDBFF) << "the cut must split a pair";
  const EventEntry entry = AlertEntry(event);
  // A cut at the limit would keep kMaiorTextoEvento units, the last one a lone high surrogate.
  // That half is dropped as well, so one unit fewer remains.
  EXPECT_EQ(entry.text.size(), kMaiorTextoEvento - 1);
  EXPECT_FALSE(entry.text.back() >= 0xD800 && entry.text.back() <= 0xDBFF);
  // Still valid UTF-16: it converts.
  EXPECT_NO_THROW(Utf16ToUtf8(entry.text));
}

}  // namespace
}  // namespace quelvar::health
