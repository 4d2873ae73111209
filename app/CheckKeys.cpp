/*
 * Reports problems in the key names of [config]: keys the run does not know, keys written more
 * than once, and a repeated [config] section. An unknown key is paired with the known key nearest
 * to it when that key is close enough to be a typo. CheckKeyNames walks the keys in file order and
 * keeps the known names already seen for the repeat test. Nearest ranks every entry of
 * host::kChavesConfig by EditDistance.
 */
#include "CheckKeys.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/AsciiCase.h"
#include "host/settings/Settings.h"

namespace quelvar::app {
namespace {

using Result = CheckItem::Result;

// Edits (insertion, removal, replacement) from one name to the other,
// regardless of A-Z case.
size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  // Both names are lowered first, so "TempoSinc" and "temposinc" are at distance 0.
  const std::u16string x = AsciiLower(a), y = AsciiLower(b);
  // Only one row of the Levenshtein table is kept. row[j] is the distance from the first i letters
  // of x to the first j of y, and diagonal holds the previous row's row[j-1]. "temposync" against
  // "temposinc" gives 1, one replacement.
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// The known key a misspelt one most likely meant: the nearest, when it is
// near enough to be a slip rather than another word.
std::u16string_view Nearest(std::u16string_view name) {
  std::u16string_view best;
  size_t best_distance = SIZE_MAX;
  for (const std::u16string_view known : host::kChavesConfig) {
    const size_t distance = EditDistance(name, known);
    if (distance < best_distance) {
      best = known;
      best_distance = distance;
    }
  }
  // The allowed distance is a third of the shorter name but never below 2, so a 9-letter slip may
  // be 3 edits away. On ties the first known key wins, since only a strictly smaller distance
  // replaces it; an untouched best keeps SIZE_MAX and is never returned.
  const size_t limit = std::max<size_t>(2, std::min(name.size(), best.size()) / 3);
  return best_distance <= limit ? best : std::u16string_view();
}

bool Known(std::u16string_view name) {
  return std::any_of(
      std::begin(host::kChavesConfig), std::end(host::kChavesConfig),
      [&](std::u16string_view known) { return EqualsIgnoringAsciiCase(name, known); });
}

}  // namespace

std::vector<CheckItem> CheckKeyNames(const host::ProfileFile& ini) {
  std::vector<CheckItem> items;
  std::vector<std::u16string> seen;
  for (const std::u16string& name : ini.Keys(host::kSecaoConfig)) {
    // A line commented out is meant to be ignored.
    if (name.empty() || name.front() == u';' || name.front() == u'#') continue;
    // Unknown names never enter seen, so a second copy of one warns again as unknown, not as a
    // repeat.
    if (!Known(name)) {
      const std::u16string_view nearest = Nearest(name);
      items.push_back({name, Result::kWarning,
                       u"chave desconhecida, ignorada" +
                           (nearest.empty() ? u". As chaves conhecidas estão em docs/settings.md"
                                            : u"; quis dizer " + std::u16string(nearest) + u"?")});
      continue;
    }
    // Every later spelling of a known key warns, in any A-Z case, so a key written three times
    // gives two warnings.
    const bool repeated = std::any_of(seen.begin(), seen.end(), [&](const std::u16string& s) {
      return EqualsIgnoringAsciiCase(s, name);
    });
    if (repeated) {
      items.push_back({name, Result::kWarning,
                       u"escrita mais de uma vez em [config]: só a primeira vale; apague as "
                       u"outras"});
    }
    seen.push_back(name);
  }
  const auto sections = ini.Sections();
  // Section names are compared regardless of A-Z case.
  const auto configs = std::count_if(sections.begin(), sections.end(), [](const std::u16string& s) {
    return EqualsIgnoringAsciiCase(s, host::kSecaoConfig);
  });
  if (configs > 1) {
    items.push_back({u"Seção [config]", Result::kWarning,
                     u"aparece mais de uma vez: só a primeira vale, as chaves das outras são "
                     u"ignoradas; junte-as na primeira"});
  }
  return items;
}

}  // namespace quelvar::app
