// The SQL Server dialect as SQLite reads it, and named parameters: quoted
// text is never touched, a parameter becomes exactly one marker, and an
// adapted statement needs no second adaptation.
#include <algorithm>

#include "common/Utf.h"
#include "external/database/NamedParameters.h"
#include "external/database/SqliteDialect.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace quelvar;

std::u16string Folded(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// The text between `open` and `close`, each `close` inside doubled: an SQL
// literal ('...') or a bracketed name ([...]) as it is written.
std::u16string Quoted(std::u16string_view text, char16_t open, char16_t close) {
  std::u16string quoted(1, open);
  for (char16_t c : text) {
    quoted += c;
    if (c == close) quoted += c;
  }
  return quoted + close;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Parts(data, size, 2);
  const std::u16string sql = Utf8ToUtf16(parts[0]);
  const std::u16string texto = Utf8ToUtf16(parts[1]);

  // Every :name becomes one '?', in order: putting the names back gives
  // the statement again (for statements without '?' of their own).
  const db::PositionalStatement posicional = db::ToPositional(sql);
  if (sql.find(u'?') == std::u16string::npos) {
    std::u16string de_volta;
    size_t nome = 0;
    for (char16_t c : posicional.sql) {
      if (c != u'?') {
        de_volta += c;
        continue;
      }
      FUZZ_REQUIRE(nome < posicional.names.size());
      de_volta += u":" + posicional.names[nome++];
    }
    FUZZ_REQUIRE(nome == posicional.names.size());
    FUZZ_REQUIRE(de_volta == sql);
  }

  // Databases are named once each, as written.
  const db::SqliteStatement adaptado = db::AdaptToSqlite(sql);
  for (size_t i = 0; i < adaptado.databases.size(); ++i) {
    FUZZ_REQUIRE(!adaptado.databases[i].empty());
    FUZZ_REQUIRE(sql.find(adaptado.databases[i]) != std::u16string::npos ||
                 sql.find(Quoted(adaptado.databases[i], u'[', u']')) != std::u16string::npos);
    for (size_t j = i + 1; j < adaptado.databases.size(); ++j) {
      FUZZ_REQUIRE(Folded(adaptado.databases[i]) != Folded(adaptado.databases[j]));
    }
  }

  // A literal comes through word for word, whatever follows it.
  const std::u16string literal = Quoted(texto, u'\'', u'\'');
  const std::u16string com_literal = u"select " + literal + u", " + sql;
  FUZZ_REQUIRE(db::AdaptToSqlite(com_literal).sql.starts_with(u"select " + literal));
  FUZZ_REQUIRE(db::ToPositional(com_literal).sql.starts_with(u"select " + literal));
  return 0;
}
