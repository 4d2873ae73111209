#include "external/database/odbc/OdbcLocale.h"

#ifndef _WIN32
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <string>
#endif

namespace quelvar::db::odbc {

#ifdef _WIN32

bool EnsureUtf8CharacterType() {
  return true;
}

#else

namespace {

bool CharacterTypeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

bool ChooseUtf8CharacterType() {
  if (CharacterTypeIsUtf8()) return true;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  // The environment's own choice first, then the UTF-8 locales every glibc has.
  for (const char* name : {"", "C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CharacterTypeIsUtf8()) return true;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return false;
}

}  // namespace

bool EnsureUtf8CharacterType() {
  // setlocale is not safe while another thread converts text: it runs once,
  // for the first connection, which the main thread opens before any worker
  // starts (and main() asks for it at start-up).
  static const bool utf8 = ChooseUtf8CharacterType();
  return utf8;
}

#endif

}  // namespace quelvar::db::odbc
