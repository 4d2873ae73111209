#include "external/database/SqliteDialect.h"

#include <algorithm>
#include <utility>

#include "common/Utf.h"

namespace quelvar::db {
namespace {

enum class Kind { kSpace, kComment, kQuoted, kWord, kNumber, kSymbol };

struct Token {
  Kind kind;
  std::u16string text;
};

// @ and # start words so that T-SQL variables and temporary names stay one token; any char16_t at
// or above 0x80 counts as a letter.
bool WordStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' ||
         c == u'#' || c >= 0x80;
}
bool Digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool WordPart(char16_t c) {
  return WordStart(c) || Digit(c) || c == u'$';
}
bool Space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

char16_t Fold(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Fold);
  return out;
}

bool Is(const Token& token, std::u16string_view lower_word) {
  if (token.kind != Kind::kWord || token.text.size() != lower_word.size()) return false;
  for (size_t i = 0; i < lower_word.size(); ++i) {
    if (Fold(token.text[i]) != lower_word[i]) return false;
  }
  return true;
}

bool IsSymbol(const Token& token, char16_t c) {
  return token.kind == Kind::kSymbol && token.text.size() == 1 && token.text[0] == c;
}

std::vector<Token> Lex(std::u16string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = sql.size();
  auto take = [&](Kind kind, size_t end) {
    tokens.push_back({kind, std::u16string(sql.substr(i, end - i))});
    i = end;
  };
  while (i < n) {
    const char16_t c = sql[i];
    size_t j = i + 1;
    if (Space(c)) {
      while (j < n && Space(sql[j])) ++j;
      take(Kind::kSpace, j);
    } else if (c == u'-' && j < n && sql[j] == u'-') {
      while (j < n && sql[j] != u'\n') ++j;
      // A line comment stops before its newline, which becomes a blank token, so the statement's
      // later lines stay apart when the tokens are joined.
      take(Kind::kComment, j);
    } else if (c == u'/' && j < n && sql[j] == u'*') {
      const size_t end = sql.find(u"*/", i + 2);
      take(Kind::kComment, end == std::u16string_view::npos ? n : end + 2);
    } else if (c == u'\'' || c == u'"' || c == u'[') {
      // Quoted text runs to its closing quote; a doubled quote stays inside.
      const char16_t close = c == u'[' ? u']' : c;
      // Example: 'it''s' is one token, and an unclosed quote takes the rest of the text.
      while (j < n) {
        if (sql[j] == close) {
          if (j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      take(Kind::kQuoted, j);
    } else if (WordStart(c)) {
      while (j < n && WordPart(sql[j])) ++j;
      take(Kind::kWord, j);
    } else if (Digit(c)) {
      while (j < n && (WordPart(sql[j]) || sql[j] == u'.')) ++j;
      // A number takes letters, digits and dots after its first digit, so 1.5 or 10e3 stays one
      // token.
      take(Kind::kNumber, j);
    } else {
      // Anything else, such as ( . , ; or ?, is a symbol of one character.
      take(Kind::kSymbol, j);
    }
  }
  return tokens;
}

bool Significant(const Token& token) {
  return token.kind != Kind::kSpace && token.kind != Kind::kComment;
}

// Index of the next significant token at or after `from`, or tokens.size().
size_t NextSignificant(const std::vector<Token>& tokens, size_t from) {
  while (from < tokens.size() && !Significant(tokens[from])) ++from;
  return from;
}

bool AllDigits(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), Digit);
}

// A name as SQL Server writes it: a word, or any text in brackets (a name
// that starts with a digit must be bracketed there).
bool NamePart(const Token& token) {
  // The brackets need something between them, so "[]" is no name.
  return token.kind == Kind::kWord || (token.kind == Kind::kQuoted && token.text.size() > 2 &&
                                       token.text.front() == u'[' && token.text.back() == u']');
}

std::u16string Unbracketed(std::u16string_view name) {
  // Example: "[a]]b]" gives "a]b"; a name without a leading bracket comes back as it is.
  if (name.empty() || name.front() != u'[') return std::u16string(name);
  std::u16string out;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    out += name[i];
    if (name[i] == u']') ++i;  // "]]" stands for one "]"
  }
  return out;
}

// SQLite's local time with fractional seconds, which takes the place of getdate().
const std::u16string kNow = u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";

// Three-part names and getdate(), wherever they stand.
std::vector<Token> RewriteNames(const std::vector<Token>& in,
                                std::vector<std::u16string>& databases) {
  std::vector<Token> out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // A part after a dot belongs to a longer name, so server.db.dbo.t is left whole.
    const bool after_dot = i > 0 && IsSymbol(in[i - 1], u'.');
    // The five tokens must touch, with no blank between them; either name part may be a word or
    // bracketed, and dbo matches in any ASCII case or as [dbo].
    if (!after_dot && NamePart(in[i]) && i + 4 < in.size() && IsSymbol(in[i + 1], u'.') &&
        (Is(in[i + 2], u"dbo") || in[i + 2].text == u"[dbo]") && IsSymbol(in[i + 3], u'.') &&
        NamePart(in[i + 4])) {
      // SQLite reads [name] as an identifier too: the parts stay as written.
      const std::u16string database = Unbracketed(in[i].text);
      const std::u16string key = Folded(database);
      if (std::none_of(databases.begin(), databases.end(),
                       [&](const std::u16string& known) { return Folded(known) == key; })) {
        // Each database is listed once, compared without ASCII case, in the spelling of its first
        // use.
        databases.push_back(database);
      }
      // Example: afd.dbo.marcacao keeps afd, the first dot and marcacao, which gives afd.marcacao.
      out.push_back(in[i]);
      out.push_back(in[i + 1]);
      out.push_back(in[i + 4]);
      i += 4;
      continue;
    }
    if (!after_dot && Is(in[i], u"getdate")) {
      // Blanks and comments may stand between getdate and its parentheses; they go away with the
      // call, and x.getdate() is left alone.
      const size_t open = NextSignificant(in, i + 1);
      if (open < in.size() && IsSymbol(in[open], u'(')) {
        const size_t close = NextSignificant(in, open + 1);
        if (close < in.size() && IsSymbol(in[close], u')')) {
          out.push_back({Kind::kWord, kNow});
          i = close;
          continue;
        }
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// One past the last token that is part of the statement proper: trailing
// blanks, comments and semicolons stay behind whatever is appended.
size_t StatementEnd(const std::vector<Token>& tokens) {
  size_t end = tokens.size();
  while (end > 0 && (!Significant(tokens[end - 1]) || IsSymbol(tokens[end - 1], u';'))) --end;
  return end;
}

std::u16string Join(const std::vector<Token>& tokens, size_t from, size_t to) {
  std::u16string text;
  for (size_t i = from; i < to; ++i) text += tokens[i].text;
  return text;
}

// "select top N ..." at the start: the count moves to a limit at the end.
bool RewriteTop(const std::vector<Token>& tokens, size_t first, std::u16string& sql) {
  // Only a statement that opens with select followed by top is changed, so "select distinct top"
  // stays as written.
  if (!Is(tokens[first], u"select")) return false;
  const size_t top = NextSignificant(tokens, first + 1);
  if (top >= tokens.size() || !Is(tokens[top], u"top")) return false;
  size_t number = NextSignificant(tokens, top + 1);
  size_t last = number;
  // "top (5)" is accepted too; then `last` is the closing parenthesis, and otherwise it is the
  // number itself.
  if (number < tokens.size() && IsSymbol(tokens[number], u'(')) {
    number = NextSignificant(tokens, number + 1);
    last = NextSignificant(tokens, number + 1);
    if (last >= tokens.size() || !IsSymbol(tokens[last], u')')) return false;
  }
  // A count that is not plain digits, such as "top (?)", leaves the statement unchanged.
  if (number >= tokens.size() || tokens[number].kind != Kind::kNumber ||
      !AllDigits(tokens[number].text)) {
    return false;
  }
  // TOP n PERCENT and WITH TIES have no LIMIT counterpart; SQLite rejects them.
  const size_t after = NextSignificant(tokens, last + 1);
  if (after < tokens.size() && (Is(tokens[after], u"percent") || Is(tokens[after], u"with"))) {
    return false;
  }
  // Example: "select top 5 a from t;" becomes "select a from t limit 5;", built from the text up
  // to select, the text after the count up to the end, the limit, and then the trailing semicolon.
  const size_t end = StatementEnd(tokens);
  // The blank before TOP goes with it, so "select top 1\r\n   a" keeps its line break.
  sql = Join(tokens, 0, first + 1) + Join(tokens, last + 1, end) + u" limit " +
        tokens[number].text + Join(tokens, end, tokens.size());
  return true;
}

// "exec NAME args" at the start: an insert of the arguments into a view NAME.
bool RewriteExec(const std::vector<Token>& tokens, size_t first, std::u16string& sql) {
  if (!Is(tokens[first], u"exec") && !Is(tokens[first], u"execute")) return false;
  const size_t name = NextSignificant(tokens, first + 1);
  if (name >= tokens.size() || tokens[name].kind != Kind::kWord || tokens[name].text[0] == u'@') {
    return false;
  }
  size_t name_end = name + 1;  // a qualified name: word (. word)*
  // The parts of a qualified name must touch their dots, as in dbo.grava.
  while (name_end + 1 < tokens.size() && IsSymbol(tokens[name_end], u'.') &&
         tokens[name_end + 1].kind == Kind::kWord) {
    name_end += 2;
  }
  const size_t end = StatementEnd(tokens);
  const size_t args = NextSignificant(tokens, name_end);
  sql = Join(tokens, 0, first) + u"insert into " + Join(tokens, name, name_end);
  // Example: "exec dbo.grava ?, ?" becomes "insert into dbo.grava values (?, ?)", and with no
  // arguments it becomes "insert into dbo.grava default values".
  if (args >= end) {
    sql += u" default values";
  } else {
    sql += u" values (" + Join(tokens, args, end) + u")";
  }
  sql += Join(tokens, std::max(end, name_end), tokens.size());
  return true;
}

// Percent-encodes what a URI path may not carry as is.
std::u16string UriPath(std::u16string_view file) {
  std::u16string path;
  for (char16_t c : file) {
    switch (c) {
      case u'%':
        path += u"%25";
        break;
      case u'?':
        path += u"%3f";
        break;
      case u'#':
        path += u"%23";
        break;
      case u'\\':
        path += u'/';
        break;
      default:
        path += c;
    }
  }
  // An absolute path gets an empty authority; a drive letter needs a slash first.
  if (path.size() >= 2 && path[1] == u':') path.insert(0, u"/");
  if (!path.empty() && path[0] == u'/') path.insert(0, u"//");
  return u"file:" + path;
}

// Doubles each `quote` so the text can sit between two of them: it's becomes it''s.
std::u16string Doubled(std::u16string_view text, char16_t quote) {
  std::u16string out;
  for (char16_t c : text) {
    out += c;
    if (c == quote) out += c;
  }
  return out;
}

}  // namespace

SqliteStatement AdaptToSqlite(std::u16string_view sql) {
  SqliteStatement out;
  const std::vector<Token> tokens = RewriteNames(Lex(sql), out.databases);
  const size_t first = NextSignificant(tokens, 0);
  // Names are rewritten everywhere first; then at most one rewrite of the opening applies, and top
  // is tried before exec.
  if (first < tokens.size() &&
      (RewriteTop(tokens, first, out.sql) || RewriteExec(tokens, first, out.sql))) {
    return out;
  }
  out.sql = Join(tokens, 0, tokens.size());
  return out;
}

std::u16string AttachedDatabaseFile(std::u16string_view main_file, std::u16string_view name) {
  // Example: /dados/sistema.db and afd give /dados/afd.db, and a main file with no separator gives
  // afd.db alone.
  const size_t slash = main_file.find_last_of(u"/\\");
  std::u16string file(slash == std::u16string_view::npos ? std::u16string_view()
                                                         : main_file.substr(0, slash + 1));
  return file + std::u16string(name) + u".db";
}

std::u16string AttachStatement(std::u16string_view file, std::u16string_view name) {
  // mode=rw opens an existing file for reading and writing and fails on a missing one rather than
  // creating it; the file is quoted as a string and the name as an identifier.
  return u"attach database '" + Doubled(UriPath(file) + u"?mode=rw", u'\'') + u"' as \"" +
         Doubled(name, u'"') + u"\"";
}

std::vector<std::u16string> JournalPragmas(std::u16string_view schema) {
  const std::u16string quoted = u"\"" + Doubled(schema, u'"') + u"\"";
  return {u"pragma " + quoted + u".journal_mode=WAL", u"pragma " + quoted + u".synchronous=NORMAL"};
}

std::u16string ProbeStatement(std::u16string_view schema) {
  // Reading the schema's sqlite_master makes SQLite read the file, so a file that is no database
  // fails here.
  return u"select count(*) from \"" + Doubled(schema, u'"') + u"\".sqlite_master";
}

std::string AttachFailureMessage(std::u16string_view name, std::u16string_view file,
                                 std::string_view driver_message) {
  return "Banco de dados " + Utf16ToUtf8(name) + " não pôde ser aberto (arquivo " +
         Utf16ToUtf8(file) + "): " + std::string(driver_message);
}

std::vector<std::u16string> AttachedDatabases::Missing(
    const std::vector<std::u16string>& wanted) const {
  std::vector<std::u16string> missing;
  for (const auto& name : wanted) {
    const std::u16string key = Folded(name);
    // main and temp are SQLite's own schemas and are skipped.
    if (key == u"main" || key == u"temp" || folded_.count(key)) continue;
    missing.push_back(name);
  }
  return missing;
}

void AttachedDatabases::Add(std::u16string_view name) {
  folded_.insert(Folded(name));
}

void AttachedDatabases::AddAwaitingJournal(std::u16string_view name) {
  Add(name);
  // The name is recorded as attached at once, so a later statement in the same transaction does
  // not attach it again.
  awaiting_journal_.emplace_back(name);
}

std::vector<std::u16string> AttachedDatabases::TakeAwaitingJournal() {
  return std::exchange(awaiting_journal_, {});
}

}  // namespace quelvar::db
