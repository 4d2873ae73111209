/*
 * Rewrites ":name" parameters to "?" in one left-to-right scan, recording names in order, while
 * quoted text, comments and "::" pass through unchanged.
 */
#include "external/database/NamedParameters.h"

namespace quelvar::db {
namespace {

bool NameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool NamePart(char16_t c) {
  return NameStart(c) || (c >= u'0' && c <= u'9');
}

}  // namespace

// Each occurrence is recorded, so "a = :x or b = :x" gives "a = ? or b = ?" with names {x, x}.
PositionalStatement ToPositional(std::u16string_view sql) {
  PositionalStatement out;
  out.sql.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char16_t c = sql[i];
    // Brackets close with ']'; a doubled closer such as '' stays inside the quote.
    if (c == u'\'' || c == u'"' || c == u'[') {
      // Quoted text runs to its closing quote; a doubled quote stays inside.
      const char16_t close = c == u'[' ? u']' : c;
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == close) {
          if (j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unterminated quote runs to the end of the text.
      const size_t end = j < n ? j + 1 : n;
      out.sql.append(sql.substr(i, end - i));
      i = end;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      // Stops before the newline, which the next step copies.
      const size_t end = sql.find(u'\n', i);
      const size_t stop = end == std::u16string_view::npos ? n : end;
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const size_t end = sql.find(u"*/", i + 2);
      const size_t stop = end == std::u16string_view::npos ? n : end + 2;
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
      out.sql.append(u"::");
      i += 2;
    } else if (c == u':' && i + 1 < n && NameStart(sql[i + 1])) {
      size_t j = i + 1;
      while (j < n && NamePart(sql[j])) ++j;
      out.names.emplace_back(sql.substr(i + 1, j - i - 1));
      out.sql.push_back(u'?');
      i = j;
    } else {
      out.sql.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace quelvar::db
