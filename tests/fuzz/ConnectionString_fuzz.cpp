// The connection-string reader, writer and translator: what is written reads
// back the same, the driver never gets a keyword twice, and the password is
// never shown.
#include <algorithm>
#include <optional>

#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/Session.h"
#include "external/database/odbc/OdbcConnectionString.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace quelvar;
using db::ConnectionAttribute;

// Parses, or nothing for a string the reader refuses.
template <typename Parser>
std::optional<std::vector<ConnectionAttribute>> Parsed(Parser parser, std::u16string_view text) {
  try {
    return parser(text);
  } catch (const db::DatabaseError&) {
    return std::nullopt;
  }
}

bool SemRepetidos(const std::vector<ConnectionAttribute>& pares) {
  for (size_t i = 0; i < pares.size(); ++i) {
    for (size_t j = i + 1; j < pares.size(); ++j) {
      if (db::SameKeyword(pares[i].first, pares[j].first)) return false;
    }
  }
  return true;
}

bool Contem(std::u16string_view texto, std::u16string_view parte) {
  return texto.find(parte) != std::u16string_view::npos;
}

// A keyword or value the writer can carry: no NUL, and a keyword written as
// the reader will trim it.
bool Escrevivel(const ConnectionAttribute& par) {
  return !par.first.empty() && !Contem(par.first, u"=") && !Contem(par.first, u";") &&
         !Contem(par.first, u"{") && par.first.front() > u' ' && par.first.back() > u' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Parts(data, size, 4);
  const std::u16string texto = Utf8ToUtf16(parts[0]);

  // ODBC: parse, write, parse gives the same pairs.
  if (const auto pares = Parsed(db::ParseOdbcConnectionString, texto)) {
    if (std::all_of(pares->begin(), pares->end(), Escrevivel)) {
      const std::u16string escrito = db::FormatOdbcConnectionString(*pares);
      const auto relidos = Parsed(db::ParseOdbcConnectionString, escrito);
      FUZZ_REQUIRE(relidos && *relidos == *pares);
    }
  }
  (void)Parsed(db::ParseOleDbConnectionString, texto);

  // The password of the settings, marked so that it can be looked for, never
  // shows in the masked string nor in an error message, whatever the rest.
  std::u16string senha = u"\u00a7" + Utf8ToUtf16(parts[1]) + u"\u00a7";
  std::u16string usuario = Utf8ToUtf16(parts[2]);
  std::u16string driver = Utf8ToUtf16(parts[3]);
  std::u16string base = texto;
  for (std::u16string* t : {&usuario, &driver, &base}) std::erase(*t, u'\u00a7');
  std::erase(senha, u'\0');
  for (const char16_t* protocolo : {u"ado", u"odbc"}) {
    db::ConnectionSettings settings;
    settings.Protocol = protocolo;
    settings.Database = base;
    settings.User = usuario;
    settings.Password = senha;
    settings.HostName = u"servidor";
    try {
      const std::u16string odbc = db::OdbcConnectionStringOf(settings, driver);
      FUZZ_REQUIRE(!Contem(db::MaskPassword(odbc), senha));
      // The string the driver gets names each keyword once.
      if (const auto pares = Parsed(db::ParseOdbcConnectionString, odbc);
          pares && settings.Protocol == u"ado") {
        FUZZ_REQUIRE(SemRepetidos(*pares));
      }
    } catch (const db::DatabaseError& e) {
      FUZZ_REQUIRE(!Contem(Utf8ToUtf16(e.what()), senha));
    }
  }

  // A password inside the OLE DB string is not echoed by a refusal either.
  try {
    (void)db::OleDbToOdbc(u"Password=" + senha + u";" + base, driver);
  } catch (const db::DatabaseError& e) {
    FUZZ_REQUIRE(!Contem(Utf8ToUtf16(e.what()), senha));
  }
  return 0;
}
