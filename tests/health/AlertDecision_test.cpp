#include "health/AlertDecision.h"

#include <gtest/gtest.h>

namespace quelvar::health {
namespace {

ClockHealth Saude(std::int32_t falhas, std::int64_t perdidos = 0) {
  ClockHealth s;
  s.idrep = u"00014003750012347";
  s.falhas_seguidas = falhas;
  s.perdidos = perdidos;
  return s;
}

std::vector<AlertKind> Kinds(const std::vector<AlertEvent>& events) {
  std::vector<AlertKind> kinds;
  for (const auto& e : events) kinds.push_back(e.kind);
  return kinds;
}

// A clock's failure count over many passes, threshold 3: one "failing" when
// it reaches 3, nothing while it stays there, one "recovered" when it answers.
TEST(AlertDecisionTest, OneEventPerStateChange) {
  const std::vector<std::int32_t> passes{1, 2, 3, 4, 5, 0, 0, 1, 2, 0, 1, 2, 3};
  std::optional<ClockHealth> antes;
  std::vector<std::pair<size_t, AlertKind>> seen;
  for (size_t i = 0; i < passes.size(); ++i) {
    const ClockHealth depois = Saude(passes[i]);
    for (const auto& event : DecideAlerts(antes, depois, 3)) seen.push_back({i, event.kind});
    antes = depois;
  }
  const std::vector<std::pair<size_t, AlertKind>> expected{
      {2, AlertKind::kFalhando}, {5, AlertKind::kRecuperado}, {12, AlertKind::kFalhando}};
  EXPECT_EQ(seen, expected);
}

TEST(AlertDecisionTest, Cases) {
  struct Case {
    std::optional<ClockHealth> antes;
    ClockHealth depois;
    std::int32_t limite;
    std::vector<AlertKind> expected;
  };
  const Case cases[] = {
      // never recorded, failing at once with threshold 1
      {std::nullopt, Saude(1), 1, {AlertKind::kFalhando}},
      // a zero or negative threshold counts as 1, not as "always failing"
      {std::nullopt, Saude(0), 0, {}},
      {Saude(0), Saude(1), 0, {AlertKind::kFalhando}},
      // below the threshold and back: nothing to recover from
      {Saude(2), Saude(0), 3, {}},
      // threshold lowered under a clock already past it: reported once
      {Saude(4), Saude(5), 6, {}},
      {Saude(4), Saude(5), 5, {AlertKind::kFalhando}},
      // newly lost records, alone and with a failure
      {Saude(0, 2), Saude(0, 5), 3, {AlertKind::kPerdido}},
      {Saude(2, 0), Saude(3, 1), 3, {AlertKind::kFalhando, AlertKind::kPerdido}},
      // lost entries cleared by hand are no event
      {Saude(0, 5), Saude(0, 0), 3, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(Kinds(DecideAlerts(c.antes, c.depois, c.limite)), c.expected) << "case " << i;
  }
}

TEST(AlertDecisionTest, LostEventCountsOnlyTheNewOnes) {
  const auto events = DecideAlerts(Saude(0, 2), Saude(0, 5), 3);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].novos_perdidos, 3);
  EXPECT_EQ(events[0].saude.perdidos, 5);
}

}  // namespace
}  // namespace quelvar::health
