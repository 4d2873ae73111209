#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/FileLock.h"
#include "external/database/ServerLock.h"
#include "external/database/Session.h"
#include "external/database/SqliteAttachments.h"
#include "external/database/SqliteCompanionFiles.h"
#include "external/database/SqliteDialect.h"
#include "external/database/StatementCache.h"
#include "external/database/odbc/OdbcApi.h"
#include "external/database/odbc/OdbcCancel.h"
#include "external/database/odbc/OdbcConnectionString.h"
#include "external/database/odbc/OdbcDrivers.h"
#include "external/database/odbc/OdbcLocale.h"
#include "external/database/odbc/SqliteDriverWait.h"

namespace quelvar::db {
namespace {

using odbc::Check;
using odbc::Handle;
using odbc::Wide;

// Per clock the system runs a handful of texts (its AFD table name differs),
// so this holds the working set of a pass over a fleet of a few dozen clocks.
constexpr size_t kCachedStatements = 64;

// Text longer than this goes to SQL Server as nvarchar(max).
constexpr size_t kLongestShortText = 4000;

bool IsIntegerType(SQLSMALLINT type) {
  return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
         type == SQL_BIT;
}

std::optional<std::int64_t> ParseInteger(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == u'-' || text.front() == u'+') {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

// Reads one column of the current row as wide text, in pieces, since a long
// value does not fit one buffer. Lengths are in bytes, as ODBC counts them.
Value ReadColumn(const Handle& statement, SQLUSMALLINT column, bool integer_type) {
  std::u16string text;
  std::vector<SQLWCHAR> buffer(1024);
  const SQLLEN buffer_bytes = static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR));
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(statement.get(), column, SQL_C_WCHAR, buffer.data(), buffer_bytes, &indicator);
    if (rc == SQL_NO_DATA) break;  // the previous piece was the last one
    Check(rc, statement, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return Value{};
    const auto* chars = reinterpret_cast<const char16_t*>(buffer.data());
    const bool truncated =
        rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= buffer_bytes);
    if (truncated) {
      text.append(chars, buffer.size() - 1);  // the last unit is the terminator
      continue;
    }
    text.append(chars, static_cast<size_t>(indicator) / sizeof(SQLWCHAR));
    break;
  }
  if (integer_type) {
    if (auto number = ParseInteger(text)) return *number;
  }
  return text;
}

ResultSet ReadRows(const Handle& statement, SQLSMALLINT columns) {
  ResultSet result;
  std::vector<bool> integer_type;
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT name_length = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLRETURN rc =
        SQLDescribeColW(statement.get(), c, name.data(), static_cast<SQLSMALLINT>(name.size()),
                        &name_length, &type, &size, &digits, &nullable);
    if (SQL_SUCCEEDED(rc) && name_length >= static_cast<SQLSMALLINT>(name.size())) {
      name.resize(static_cast<size_t>(name_length) + 1);
      rc = SQLDescribeColW(statement.get(), c, name.data(), static_cast<SQLSMALLINT>(name.size()),
                           &name_length, &type, &size, &digits, &nullable);
    }
    Check(rc, statement, "SQLDescribeColW");
    result.columns.emplace_back(reinterpret_cast<const char16_t*>(name.data()),
                                static_cast<size_t>(name_length));
    integer_type.push_back(IsIntegerType(type));
  }
  for (;;) {
    const SQLRETURN rc = SQLFetch(statement.get());
    if (rc == SQL_NO_DATA) break;
    Check(rc, statement, "SQLFetch");
    std::vector<Value> row;
    row.reserve(static_cast<size_t>(columns));
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
      row.push_back(ReadColumn(statement, c, integer_type[c - 1]));
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

// A batch or procedure may yield several results; an error raised after the
// first one only shows while stepping through them, so all are read.
ResultSet ReadResults(const Handle& statement) {
  ResultSet result;
  bool have_rows = false;
  for (;;) {
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(statement.get(), &columns), statement, "SQLNumResultCols");
    if (columns > 0 && !have_rows) {
      result = ReadRows(statement, columns);
      have_rows = true;
    }
    const SQLRETURN more = SQLMoreResults(statement.get());
    if (more == SQL_NO_DATA) break;
    Check(more, statement, "SQLMoreResults");
  }
  return result;
}

// Leaves a kept statement ready for its next execution whatever happens
// while it runs: cursor closed (pending results dropped), values unbound,
// since their buffers die with the execution.
class CloseOnExit {
 public:
  explicit CloseOnExit(const Handle& statement) : statement_(statement) {}
  ~CloseOnExit() {
    SQLFreeStmt(statement_.get(), SQL_CLOSE);
    SQLFreeStmt(statement_.get(), SQL_RESET_PARAMS);
  }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  const Handle& statement_;
};

// Parameter buffers must outlive the execution; integers are copied into the
// narrowest C type that holds them, since not every driver converts 64-bit ones.
struct BoundParameters {
  std::vector<SQLLEN> indicators;
  std::vector<SQLINTEGER> small;
  std::vector<SQLBIGINT> large;
};

void Bind(const Handle& statement, const std::vector<Value>& params, BoundParameters& bound) {
  bound.indicators.assign(params.size(), 0);
  bound.small.assign(params.size(), 0);
  bound.large.assign(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLLEN& indicator = bound.indicators[i];
    SQLRETURN rc;
    if (const std::u16string* text = TextIn(params[i])) {
      const SQLULEN chars = std::max<SQLULEN>(text->size(), 1);
      const bool longer = text->size() > kLongestShortText;
      // The buffer stays UTF-16 either way: the driver converts varchar text.
      const SQLSMALLINT type = std::holds_alternative<VarcharText>(params[i])
                                   ? (longer ? SQL_LONGVARCHAR : SQL_VARCHAR)
                                   : (longer ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
      indicator = static_cast<SQLLEN>(text->size() * sizeof(SQLWCHAR));
      rc = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, type, chars, 0,
                            Wide(*text), indicator, &indicator);
    } else if (const auto* integer = std::get_if<std::int64_t>(&params[i])) {
      if (*integer >= std::numeric_limits<SQLINTEGER>::min() &&
          *integer <= std::numeric_limits<SQLINTEGER>::max()) {
        bound.small[i] = static_cast<SQLINTEGER>(*integer);
        rc = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                              0, &bound.small[i], 0, &indicator);
      } else {
        bound.large[i] = static_cast<SQLBIGINT>(*integer);
        rc = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT,
                              0, 0, &bound.large[i], 0, &indicator);
      }
    } else {
      indicator = SQL_NULL_DATA;
      rc = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1,
                            0, nullptr, 0, &indicator);
    }
    Check(rc, statement, "SQLBindParameter");
  }
}

std::u16string InfoText(const Handle& connection, SQLUSMALLINT what) {
  SQLWCHAR buffer[256] = {};
  SQLSMALLINT bytes = 0;
  const SQLRETURN rc = SQLGetInfoW(connection.get(), what, buffer, sizeof(buffer), &bytes);
  if (!SQL_SUCCEEDED(rc)) return {};
  const size_t chars = std::min<size_t>(static_cast<size_t>(bytes) / sizeof(SQLWCHAR), 255);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), chars);
}

// The text of a result value, for a message.
std::u16string TextOf(const Value& value) {
  if (const std::u16string* text = TextIn(value)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return ToU16(*number);
  return u"null";
}

class ServerLock final : public Lock {
 public:
  using Unlock = std::function<void(const std::u16string&)>;
  ServerLock(std::weak_ptr<Unlock> unlock, std::u16string resource)
      : unlock_(std::move(unlock)), resource_(std::move(resource)) {}
  ~ServerLock() override {
    if (const auto unlock = unlock_.lock()) (*unlock)(resource_);
  }

 private:
  std::weak_ptr<Unlock> unlock_;
  std::u16string resource_;
};

class OdbcSession final : public Session {
 public:
  explicit OdbcSession(const ConnectionSettings& settings)
      : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE),
        tempo_limite_sql_(std::max(settings.TempoLimiteSql, 0)) {
    Check(SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          environment_, "SQLSetEnvAttr");
    // Without a Database an "ado" string would still name a driver, which
    // would then fail with its own, less helpful words.
    if (settings.Database.find_first_not_of(u" \t") == std::u16string::npos) {
      throw DatabaseError("Nenhum banco de dados configurado (chave Database vazia" +
                          EmOrigem(settings) + ")");
    }
    const std::u16string text = OdbcConnectionStringOf(settings, odbc::DriverFor(settings));
    Connect(text);
    dbms_name_ = InfoText(*connection_, SQL_DBMS_NAME);
    dbms_version_ = InfoText(*connection_, SQL_DBMS_VER);
    // A driver over SQLite files gets the same adaptation of the system's SQL
    // Server statements, and the same journal settings, as the embedded backend.
    sqlite_ = dbms_name_.starts_with(u"SQLite");
    if (sqlite_) {
      RestoreCompanionWriteAccess(MainFile());
      // Only now is the driver known: connect again with its waits for a
      // lock kept short, so that they are repeated here, where a stop ends
      // them (SqliteDriverWait.h).
      std::u16string short_wait;
      try {
        short_wait = odbc::WithShortSqliteWait(text);
      } catch (const DatabaseError&) {
        // A string the driver took but we cannot rewrite keeps its own wait.
      }
      if (!short_wait.empty()) {
        lock_wait_ = odbc::SqliteWaitAskedFor(text, std::chrono::seconds(tempo_limite_sql_));
        Connect(short_wait);
      }
      attachments_.ApplyJournalPragmas(u"main");
    }
  }

  // Each text is prepared once per connection and kept; an execution binds
  // its values to the kept statement.
  ResultSet Execute(const std::u16string& sql, const std::vector<Value>& params) override {
    std::unique_ptr<Handle>* cached = cache_.Find(sql);
    if (!cached) cached = &cache_.Add(sql, Prepare(sql));
    Handle& statement = **cached;
    try {
      CloseOnExit close(statement);
      BoundParameters bound;
      Bind(statement, params, bound);
      odbc::ExecutingStatement executing(statement.get());
      const SQLRETURN rc = WaitingForLocks(statement, [&] { return SQLExecute(statement.get()); });
      if (rc != SQL_NO_DATA) Check(rc, statement, "SQLExecute");
      return ReadResults(statement);
    } catch (const DatabaseError&) {
      // Prepared afresh next time: a server may drop a prepared statement
      // with the error (a table that did not exist yet when it was prepared).
      cache_.Remove(sql);
      throw;
    }
  }

  // The driver opens the transaction with the next statement once autocommit
  // is off. A statement that fails inside it does not end it: SQL Server
  // without XACT_ABORT undoes that statement only, as SQLite does.
  void StartTransaction() override {
    if (in_transaction_) throw DatabaseError("a transaction is already open");
    SetAutocommit(SQL_AUTOCOMMIT_OFF);
    in_transaction_ = true;
  }

  // SQL Server refuses to commit a transaction that an error has doomed; the
  // caller learns it here and rolls back.
  void Commit() override {
    if (!in_transaction_) throw DatabaseError("no transaction is open");
    // A commit that waited for a lock in vain leaves the transaction open,
    // so it is tried again as a statement is.
    const SQLRETURN rc =
        sqlite_
            ? odbc::RetryWhileLocked(
                  SQL_HANDLE_DBC, connection_->get(), lock_wait_,
                  [&] { return SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_COMMIT); }, [] {})
            : SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_COMMIT);
    Check(rc, *connection_, "SQLEndTran");
    in_transaction_ = false;
    SetAutocommit(SQL_AUTOCOMMIT_ON);
    attachments_.SettleJournals();
  }

  void Rollback() noexcept override {
    if (!in_transaction_) return;
    // Failures are ignored: the error that led here is the one the caller
    // reports, and a connection whose rollback failed has lost its
    // transaction on the server anyway.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_ROLLBACK)) && sqlite_) {
      // A trigger's RAISE(ROLLBACK) ends SQLite's transaction behind the
      // SQLite driver's back: the driver still counts one open, refuses to
      // end it ("no transaction is active") and would run every later
      // statement of this connection in autocommit, outside any transaction
      // we open. Given a transaction to end, it ends it and counts none.
      try {
        Run(u"begin", {});
      } catch (const DatabaseError&) {
      }
      SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_ROLLBACK);
    }
    in_transaction_ = false;
    SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    attachments_.SettleJournals();
  }

  bool InTransaction() const override { return in_transaction_; }
  bool CommitsDatabasesTogether() const override { return !sqlite_; }

  std::unique_ptr<Lock> TryLock(std::u16string_view banco_afd,
                                std::u16string_view recurso) override {
    if (sqlite_) return TryAfdLock(MainFile(), banco_afd, recurso);
    std::u16string resource = ServerLockResource(banco_afd, recurso);
    const ResultSet result = Run(ServerLockStatement(), {resource});
    const Value* code =
        result.rows.empty() || result.rows[0].empty() ? nullptr : &result.rows[0][0];
    if (code && std::holds_alternative<std::int64_t>(*code)) {
      const std::int64_t value = std::get<std::int64_t>(*code);
      if (value == -1) return nullptr;
      if (value >= 0) return std::make_unique<ServerLock>(unlock_, std::move(resource));
    }
    throw DatabaseError("sp_getapplock não concedeu nem recusou a trava " + Utf16ToUtf8(resource) +
                        " (resultado " +
                        (code ? Utf16ToUtf8(TextOf(*code)) : std::string("ausente")) + ")");
  }

  std::u16string DbmsDescription() override {
    return dbms_version_.empty() ? dbms_name_ : dbms_name_ + u" " + dbms_version_;
  }

  // A driver refuses to disconnect while a transaction is open: end it first.
  ~OdbcSession() override { Rollback(); }

 private:
  // Runs a statement of our own once, without keeping it.
  ResultSet Run(const std::u16string& sql, const std::vector<Value>& params) {
    Handle statement(SQL_HANDLE_STMT, connection_->get());
    LimitTime(statement);
    BoundParameters bound;
    Bind(statement, params, bound);
    odbc::ExecutingStatement executing(statement.get());
    const SQLRETURN rc = WaitingForLocks(statement, [&] {
      return SQLExecDirectW(statement.get(), Wide(sql), static_cast<SQLINTEGER>(sql.size()));
    });
    if (rc != SQL_NO_DATA) Check(rc, statement, "SQLExecDirectW");
    return ReadResults(statement);
  }

  // Runs an execution of `statement`, over the SQLite driver again while it
  // waits in vain for another program's lock (SqliteDriverWait.h).
  template <class Attempt>
  SQLRETURN WaitingForLocks(const Handle& statement, Attempt attempt) {
    if (!sqlite_) return attempt();
    return odbc::RetryWhileLocked(SQL_HANDLE_STMT, statement.get(), lock_wait_, attempt,
                                  [&] { SQLFreeStmt(statement.get(), SQL_CLOSE); });
  }

  // Connects with `text`, after closing an earlier connection of this session.
  void Connect(const std::u16string& text) {
    link_.reset();
    connection_ = std::make_unique<Handle>(SQL_HANDLE_DBC, environment_.get());
    // An unattended pass must not hang on a server that never answers.
    SQLSetConnectAttr(connection_->get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(30)), 0);
    Check(SQLDriverConnectW(connection_->get(), nullptr, Wide(text),
                            static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT),
          *connection_, "SQLDriverConnectW");
    link_.emplace(connection_->get());
    SetAutocommit(SQL_AUTOCOMMIT_ON);
  }

  // The system's statement prepared for this DBMS: adapted, and its databases
  // attached, when the DBMS is SQLite.
  std::unique_ptr<Handle> Prepare(const std::u16string& sql) {
    std::u16string text = sql;
    if (sqlite_) {
      SqliteStatement adapted = AdaptToSqlite(sql);
      attachments_.Attach(adapted.databases, in_transaction_);
      text = std::move(adapted.sql);
    }
    auto statement = std::make_unique<Handle>(SQL_HANDLE_STMT, connection_->get());
    LimitTime(*statement);
    Check(SQLPrepareW(statement->get(), Wide(text), static_cast<SQLINTEGER>(text.size())),
          *statement, "SQLPrepareW");
    return statement;
  }

  // A statement blocked on the server (a lock another program holds, a
  // procedure that never ends) must not hold the pass for ever. A driver
  // without query timeouts refuses or ignores this; nothing better can be
  // done then, and its statements run as before.
  void LimitTime(const Handle& statement) {
    SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tempo_limite_sql_)), 0);
  }

  void SetAutocommit(SQLULEN mode) {
    Check(SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(mode), 0),
          *connection_, "SQLSetConnectAttr");
  }

  // Disconnects before the connection handle is freed (members go in reverse
  // order), also when the constructor fails after connecting.
  struct Link {
    explicit Link(SQLHDBC handle) : handle(handle) {}
    ~Link() { SQLDisconnect(handle); }  // a failure leaves nothing to do but free
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    SQLHDBC handle;
  };

  // The path of the main database file, as SQLite itself reports it.
  const std::u16string& MainFile() {
    if (!main_file_) {
      const ResultSet list = Run(u"pragma database_list", {});
      main_file_.emplace();
      for (const auto& row : list.rows) {
        if (row.size() >= 3 && std::get_if<std::u16string>(&row[1]) &&
            std::get<std::u16string>(row[1]) == u"main") {
          if (const auto* file = std::get_if<std::u16string>(&row[2])) *main_file_ = *file;
        }
      }
    }
    return *main_file_;
  }

  Handle environment_;
  const std::int32_t tempo_limite_sql_;
  std::unique_ptr<Handle> connection_;
  std::optional<Link> link_;
  // After link_: kept statements are freed before the connection closes.
  StatementCache<std::unique_ptr<Handle>> cache_{kCachedStatements};
  std::u16string dbms_name_;
  std::u16string dbms_version_;
  bool sqlite_ = false;
  // Over the SQLite driver: how long a statement may wait for a lock in all.
  std::chrono::milliseconds lock_wait_ = odbc::kSqliteDriverDefaultWait;
  bool in_transaction_ = false;
  std::optional<std::u16string> main_file_;
  SqliteAttachments attachments_{[this](const std::u16string& sql) { Run(sql, {}); },
                                 [this] { return MainFile(); }};
  // Releases a server lock while this session lives (declared last, so it
  // goes first); a lock that outlives the session was released by the server
  // when the session ended.
  std::shared_ptr<std::function<void(const std::u16string&)>> unlock_ =
      std::make_shared<std::function<void(const std::u16string&)>>(
          [this](const std::u16string& resource) {
            try {
              Run(ServerUnlockStatement(), {resource});
            } catch (const DatabaseError&) {
              // The server releases it with the session at the latest.
            }
          });
};

}  // namespace

std::unique_ptr<Session> OpenOdbcSession(const ConnectionSettings& settings) {
  odbc::EnsureUtf8CharacterType();
  return std::make_unique<OdbcSession>(settings);
}

}  // namespace quelvar::db
