/*
 * Parses OLE DB and ODBC connection strings into ordered keyword/value pairs and formats pairs
 * back in ODBC form with brace quoting. It also rewrites an ADO string for a SQL Server provider
 * or the ODBC bridge provider into an ODBC string for a given driver. OdbcConnectionStringOf is
 * the entry point: it chooses the conversion by protocol, then adds server, user and password from
 * the settings only where needed. A malformed string throws DatabaseError naming only a position;
 * MaskPassword prepares a string for logs.
 */
#include "external/database/odbc/OdbcConnectionString.h"

#include <algorithm>
#include <initializer_list>

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/database/DatabaseError.h"

namespace quelvar::db {
namespace {

// Only ASCII space, tab, CR and LF count as blanks; other whitespace stays part of keywords and
// values.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsOneOf(std::u16string_view keyword, std::initializer_list<std::u16string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::u16string_view name) { return SameKeyword(keyword, name); });
}

// The text itself stays out of the message: it may hold a password.
[[noreturn]] void Malformed(std::u16string_view, size_t at) {
  // The position is 1-based, so a fault at index 0 is reported as position 1.
  throw DatabaseError("Cadeia de conexão inválida na posição " + std::to_string(at + 1));
}

// Shared by both parsers: they differ only in how a value is quoted.
enum class Quoting { kOleDb, kOdbc };

std::vector<ConnectionAttribute> Parse(std::u16string_view text, Quoting quoting) {
  std::vector<ConnectionAttribute> attributes;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const size_t equals = text.find(u'=', pos);
    const size_t semicolon = text.find(u';', pos);
    // A ';' before the next '=' closes a segment without a pair. Only a blank one is accepted: in
    // "a;b=1", the "a" throws at position 1. When neither character is found, both are npos and
    // the test fails.
    if (semicolon < equals) {  // an empty segment (";;", a trailing ";") is no pair
      if (!Trim(text.substr(pos, semicolon - pos)).empty()) Malformed(text, pos);
      pos = semicolon + 1;
      continue;
    }
    // No '=' remains: trailing blanks end the string, anything else is malformed.
    if (equals == std::u16string_view::npos) {
      if (!Trim(text.substr(pos)).empty()) Malformed(text, pos);
      break;
    }
    std::u16string keyword(Trim(text.substr(pos, equals - pos)));
    // A segment like "=x" has an empty keyword and is reported at its start.
    if (keyword.empty()) Malformed(text, start);
    pos = equals + 1;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;

    std::u16string value;
    const char16_t open = pos < text.size() ? text[pos] : u'\0';
    // OLE DB values may be quoted with " or ', ODBC values with braces. A quote anywhere but the
    // value's first non-blank character is an ordinary character.
    const bool quoted = quoting == Quoting::kOleDb ? (open == u'"' || open == u'\'') : open == u'{';
    if (quoted) {
      const char16_t close = quoting == Quoting::kOleDb ? open : u'}';
      ++pos;
      for (;;) {
        if (pos >= text.size()) Malformed(text, start);
        if (text[pos] == close) {
          // A doubled closing character stands for one literal character: OLE DB "a""b" reads as
          // a"b, and ODBC {a}}b} reads as a}b.
          if (pos + 1 < text.size() && text[pos + 1] == close) {
            value += close;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        value += text[pos++];
      }
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
      // After the closing quote only blanks may come before the ';' or the end; in "{x}y" the y is
      // malformed.
      if (pos < text.size() && text[pos] != u';') Malformed(text, pos);
    } else {
      // An unquoted value runs to the next ';' and is trimmed, so it cannot hold ';' or keep outer
      // blanks.
      const size_t end = std::min(text.find(u';', pos), text.size());
      value = Trim(text.substr(pos, end - pos));
      pos = end;
    }
    if (pos < text.size()) ++pos;  // the ';'
    // Duplicate keywords are all kept, in their order; Set is what collapses them.
    attributes.emplace_back(std::move(keyword), std::move(value));
  }
  return attributes;
}

// Sets a keyword, replacing an earlier occurrence: in OLE DB the last one
// counts, while ODBC drivers take the first, so no duplicate may reach them.
void Set(std::vector<ConnectionAttribute>& attributes, std::u16string_view keyword,
         std::u16string value) {
  // A match keeps the earlier keyword's spelling and position and takes only the new value.
  for (auto& [known, stored] : attributes) {
    if (SameKeyword(known, keyword)) {
      stored = std::move(value);
      return;
    }
  }
  attributes.emplace_back(std::u16string(keyword), std::move(value));
}

void Remove(std::vector<ConnectionAttribute>& attributes,
            std::initializer_list<std::u16string_view> keywords) {
  std::erase_if(attributes,
                [&](const ConnectionAttribute& a) { return IsOneOf(a.first, keywords); });
}

bool Has(const std::vector<ConnectionAttribute>& attributes,
         std::initializer_list<std::u16string_view> keywords) {
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](const ConnectionAttribute& a) { return IsOneOf(a.first, keywords); });
}

bool IsTrue(std::u16string_view value) {
  // Compared trimmed and case-insensitively; any value other than these three counts as false.
  const std::u16string v = AsciiLower(Trim(value));
  return v == u"sspi" || v == u"true" || v == u"yes";
}

enum class ProviderKind { kSqlServer, kOdbcBridge, kOther };

ProviderKind KindOf(std::u16string_view provider) {
  // An absent or empty provider is treated as SQL Server. Prefix matching also accepts names with
  // suffixes after these stems.
  const std::u16string p = AsciiLower(Trim(provider));
  if (p.empty() || p.starts_with(u"sqloledb") || p.starts_with(u"sqlncli") ||
      p.starts_with(u"msoledbsql")) {
    return ProviderKind::kSqlServer;
  }
  if (p.starts_with(u"msdasql")) return ProviderKind::kOdbcBridge;
  return ProviderKind::kOther;
}

// OLE DB keywords of the SQL Server providers and their ODBC names.
struct Renamed {
  std::u16string_view oledb;
  std::u16string_view odbc;
};
// Both OLE DB and ODBC spellings map to one ODBC keyword, so through Set "Data Source=a;Server=b"
// gives a single Server=b. Keywords not listed pass under their own name.
constexpr Renamed kRenamed[] = {
    {u"Data Source", u"Server"},
    {u"Server", u"Server"},
    {u"Address", u"Server"},
    {u"Addr", u"Server"},
    {u"Network Address", u"Server"},
    {u"Initial Catalog", u"Database"},
    {u"Database", u"Database"},
    {u"User ID", u"UID"},
    {u"UID", u"UID"},
    {u"User", u"UID"},
    {u"Password", u"PWD"},
    {u"PWD", u"PWD"},
    {u"Application Name", u"APP"},
    {u"Workstation ID", u"WSID"},
    {u"Current Language", u"Language"},
    {u"Failover Partner", u"Failover_Partner"},
    {u"Use Encryption for Data", u"Encrypt"},
    {u"Encrypt", u"Encrypt"},
    {u"Trust Server Certificate", u"TrustServerCertificate"},
    {u"TrustServerCertificate", u"TrustServerCertificate"},
    {u"MultipleActiveResultSets", u"MARS_Connection"},
    {u"Auto Translate", u"AutoTranslate"},
};

// Keywords that only steer the OLE DB layer; an ODBC driver would reject them.
constexpr std::u16string_view kOleDbOnly[] = {
    u"Persist Security Info",
    u"OLE DB Services",
    u"Connect Timeout",
    u"Connection Timeout",
    u"Packet Size",
    u"Pooling",
    u"Mode",
    u"Extended Properties",
    u"Network Library",
    u"Network",
    u"DataTypeCompatibility",
};

bool IsFreeTds(std::u16string_view driver) {
  return AsciiLower(driver).find(u"freetds") != std::u16string::npos;
}

// FreeTDS only speaks TCP and knows no Windows shorthands for this machine:
// "tcp:" goes, "." and "(local)" become localhost; instance and port stay.
std::u16string ServerForFreeTds(std::u16string server) {
  // Example: "tcp:.\SQLEXPRESS" loses "tcp:", its host "." ends at the backslash and becomes
  // localhost, giving "localhost\SQLEXPRESS". "(local),1433" becomes "localhost,1433".
  if (AsciiLower(server.substr(0, 4)) == u"tcp:") server.erase(0, 4);
  const size_t end = std::min(server.find_first_of(u"\\,"), server.size());
  const std::u16string host = AsciiLower(Trim(std::u16string_view(server).substr(0, end)));
  // The range replaced is the untrimmed host, so blanks around it go too.
  if (host == u"." || host == u"(local)") server.replace(0, end, u"localhost");
  return server;
}

}  // namespace

bool SameKeyword(std::u16string_view a, std::u16string_view b) {
  return EqualsIgnoringAsciiCase(Trim(a), Trim(b));
}

std::vector<ConnectionAttribute> ParseOleDbConnectionString(std::u16string_view text) {
  return Parse(text, Quoting::kOleDb);
}

std::vector<ConnectionAttribute> ParseOdbcConnectionString(std::u16string_view text) {
  return Parse(text, Quoting::kOdbc);
}

std::u16string FormatOdbcConnectionString(const std::vector<ConnectionAttribute>& attributes) {
  std::u16string out;
  for (const auto& [keyword, value] : attributes) {
    // Braces whenever Parse would otherwise misread the value: it holds ';', '{' or '}', or has an
    // outer blank that unquoted parsing trims. Driver values are always braced. A '}' inside is
    // doubled, so "a}b" is written as {a}}b}, which Parse reads back as a}b.
    const bool needs_braces = SameKeyword(keyword, u"Driver") ||
                              value.find_first_of(u";{}") != std::u16string::npos ||
                              (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
    out += keyword;
    out += u'=';
    if (needs_braces) {
      out += u'{';
      for (char16_t c : value) {
        out += c;
        if (c == u'}') out += u'}';
      }
      out += u'}';
    } else {
      out += value;
    }
    // Every pair ends with ';', the last included; Parse accepts the trailing one.
    out += u';';
  }
  return out;
}

std::u16string OleDbToOdbc(std::u16string_view oledb, std::u16string_view driver) {
  const std::vector<ConnectionAttribute> source = ParseOleDbConnectionString(oledb);
  std::u16string provider;
  for (const auto& [keyword, value] : source) {
    // When Provider appears more than once, the last one decides the kind.
    if (SameKeyword(keyword, u"Provider")) provider = value;
  }
  const ProviderKind kind = KindOf(provider);
  if (kind == ProviderKind::kOther) {
    throw DatabaseError("Provedor OLE DB não suportado: \"" + Utf16ToUtf8(provider) +
                        "\" (use um provedor do SQL Server ou o protocolo odbc)");
  }

  std::vector<ConnectionAttribute> target;
  if (kind == ProviderKind::kOdbcBridge) {
    // The bridge's own ODBC string, if any, comes first; Data Source is a DSN.
    for (const auto& [keyword, value] : source) {
      if (SameKeyword(keyword, u"Extended Properties")) {
        // The bridge's embedded ODBC pairs go into the target first, so keywords later in the
        // outer string override them through Set. Extended Properties itself is in kOleDbOnly and
        // skipped below.
        for (auto& [k, v] : ParseOdbcConnectionString(value)) Set(target, k, std::move(v));
      }
    }
  } else {
    // For SQL Server providers the caller's driver leads the string; a Driver keyword in the
    // source would replace its value through Set.
    target.emplace_back(u"Driver", std::u16string(driver));
  }

  for (const ConnectionAttribute& attribute : source) {
    // Named references, not a structured binding: the lambdas below capture
    // the keyword, which clang 14 does not allow for bindings.
    const std::u16string& keyword = attribute.first;
    const std::u16string& value = attribute.second;
    if (SameKeyword(keyword, u"Provider")) continue;
    if (std::any_of(std::begin(kOleDbOnly), std::end(kOleDbOnly),
                    [&](std::u16string_view k) { return SameKeyword(keyword, k); })) {
      continue;
    }
    // Either spelling sets or clears the one Trusted_Connection entry, so the last occurrence
    // decides.
    if (IsOneOf(keyword, {u"Integrated Security", u"Trusted_Connection"})) {
      if (IsTrue(value)) {
        Set(target, u"Trusted_Connection", u"Yes");
      } else {
        Remove(target, {u"Trusted_Connection"});
      }
      continue;
    }
    // Through the bridge, Data Source names a DSN rather than a server.
    if (kind == ProviderKind::kOdbcBridge && SameKeyword(keyword, u"Data Source")) {
      Set(target, u"DSN", value);
      continue;
    }
    const auto renamed =
        std::find_if(std::begin(kRenamed), std::end(kRenamed),
                     [&](const Renamed& r) { return SameKeyword(keyword, r.oledb); });
    const std::u16string_view name =
        renamed != std::end(kRenamed) ? renamed->odbc : std::u16string_view(keyword);
    // Only SQL Server provider strings get the FreeTDS server rewrite; bridge strings keep their
    // server text.
    const bool server = name == u"Server" && kind == ProviderKind::kSqlServer;
    Set(target, name, server && IsFreeTds(driver) ? ServerForFreeTds(value) : value);
  }
  return FormatOdbcConnectionString(target);
}

std::u16string OdbcConnectionStringOf(const ConnectionSettings& settings,
                                      std::u16string_view driver) {
  const std::u16string protocol = AsciiLower(Trim(settings.Protocol));
  // Any protocol other than ado takes Database as an ODBC string already.
  std::u16string base =
      protocol == u"ado" ? OleDbToOdbc(settings.Database, driver) : settings.Database;

  // The lambda runs only when HostName is set, so base is parsed only then. A malformed base
  // throws DatabaseError here.
  const bool server_missing = !settings.HostName.empty() && [&] {
    return !Has(ParseOdbcConnectionString(base),
                {u"Server", u"Address", u"Addr", u"DSN", u"FileDSN", u"Data Source"});
  }();
  if (settings.User.empty() && settings.Password.empty() && !server_missing) {
    // Returned unparsed, so its quoting and any duplicate keywords reach the driver as written.
    return base;  // nothing to add: the string goes to the driver exactly as written
  }

  std::vector<ConnectionAttribute> attributes = ParseOdbcConnectionString(base);
  if (server_missing) attributes.emplace_back(u"SERVER", settings.HostName);
  if (!settings.User.empty()) {
    // Removing first makes the settings' user the only UID, placed last. Only the keyword UID is
    // matched, not User.
    Remove(attributes, {u"UID"});
    attributes.emplace_back(u"UID", settings.User);
  }
  if (!settings.Password.empty()) {
    Remove(attributes, {u"PWD"});
    attributes.emplace_back(u"PWD", settings.Password);
  }
  return FormatOdbcConnectionString(attributes);
}

std::u16string MaskPassword(std::u16string_view odbc) {
  try {
    // The result is reformatted, not the input with its password replaced. A string that fails to
    // parse yields a fixed text, so its password never reaches the log.
    std::vector<ConnectionAttribute> attributes = ParseOdbcConnectionString(odbc);
    for (auto& [keyword, value] : attributes) {
      if (SameKeyword(keyword, u"PWD") || SameKeyword(keyword, u"Password")) value = u"****";
    }
    return FormatOdbcConnectionString(attributes);
  } catch (const DatabaseError&) {
    return u"(cadeia de conexão inválida)";
  }
}

}  // namespace quelvar::db
