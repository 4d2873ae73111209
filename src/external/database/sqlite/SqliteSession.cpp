#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/StopRequest.h"
#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/FileLock.h"
#include "external/database/Session.h"
#include "external/database/SqliteAttachments.h"
#include "external/database/SqliteCompanionFiles.h"
#include "external/database/SqliteDialect.h"
#include "external/database/StatementCache.h"
#include "external/database/sqlite/SqliteHandles.h"
#include "external/database/sqlite/WriterGate.h"

namespace quelvar::db {
namespace {

using sqlite::DatabaseHandle;
using sqlite::kSqliteLeadIn;
using sqlite::StatementHandle;
using sqlite::ThrowLastError;

using namespace std::chrono_literals;

// Another program (the application, an operator's tool) may hold the write
// lock for a moment; waiting a little beats failing a record.
constexpr std::chrono::milliseconds kBusyTimeout = 10s;
// Another process's write transaction lasts about a millisecond: short naps
// find the lock free soon after it is, where SQLite's own timeout sleeps up
// to 100 ms at a time.
constexpr std::chrono::microseconds kBusyNap = 500us;
// Per clock the system runs a handful of texts (its AFD table name differs),
// so this holds the working set of a pass over a fleet of a few dozen clocks.
constexpr size_t kCachedStatements = 64;

// Leaves a statement ready for its next use whatever happens while it runs:
// a statement left unreset would keep its read snapshot (and locks) open.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
  ~ResetOnExit() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* statement_;
};

Value ReadColumn(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    default: {
      // Text, and real or blob in their text form: the layer knows no other kinds.
      const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
      const int bytes = sqlite3_column_bytes16(statement, column);
      if (!text) return std::u16string();
      return std::u16string(text, static_cast<size_t>(bytes) / sizeof(char16_t));
    }
  }
}

class SqliteSession final : public Session {
 public:
  explicit SqliteSession(DatabaseHandle db)
      : gate_{sqlite::WriterGate::For(sqlite3_db_filename(db.get(), "main"))}, db_(std::move(db)) {
    sqlite3_busy_handler(db_.get(), &SqliteSession::OnBusy, this);
    attachments_.ApplyJournalPragmas(u"main");
  }

  ResultSet Execute(const std::u16string& sql, const std::vector<Value>& params) override {
    StatementHandle* cached = cache_.Find(sql);
    if (!cached) {
      StatementHandle prepared = Prepare(sql);
      if (!prepared) return {};  // nothing but blanks and comments
      cached = &cache_.Add(sql, std::move(prepared));
    }
    sqlite3_stmt* statement = cached->get();
    ResetOnExit reset(statement);
    Bind(statement, params);
    // A write outside a transaction is a transaction of its own: it queues
    // at the gate like one.
    const bool own_turn = !gate_.in && !sqlite3_stmt_readonly(statement);
    if (own_turn) EnterGate();
    try {
      ResultSet result = Run(statement);
      if (own_turn || !InTransaction()) LeaveGate();
      return result;
    } catch (...) {
      // A trigger's RAISE(ROLLBACK) ends the transaction with its statement.
      if (own_turn || !InTransaction()) LeaveGate();
      throw;
    }
  }

  // Immediate: the write lock is taken now, where the busy timeout waits for
  // another connection's transaction, instead of at the first write, where an
  // upgrade from a read snapshot could fail at once.
  void StartTransaction() override {
    if (InTransaction()) throw DatabaseError("a transaction is already open");
    EnterGate();
    try {
      RunOnce(u"begin immediate");
    } catch (...) {
      LeaveGate();
      throw;
    }
  }

  // A failing COMMIT (busy, a deferred constraint) leaves the transaction
  // open; one that the engine rolled back on its own (disk full, I/O error)
  // fails here too, since there is nothing left to commit.
  void Commit() override {
    try {
      RunOnce(u"commit");
    } catch (...) {
      if (!InTransaction()) LeaveGate();
      throw;
    }
    LeaveGate();
    attachments_.SettleJournals();
  }

  void Rollback() noexcept override {
    if (!InTransaction()) {
      LeaveGate();
      return;
    }
    try {
      RunOnce(u"rollback");
    } catch (const DatabaseError&) {
      // The error that led here is the one the caller reports.
    }
    LeaveGate();
    attachments_.SettleJournals();
  }

  bool InTransaction() const override { return sqlite3_get_autocommit(db_.get()) == 0; }
  bool CommitsDatabasesTogether() const override { return false; }

  std::unique_ptr<Lock> TryLock(std::u16string_view banco_afd,
                                std::u16string_view recurso) override {
    return TryAfdLock(U16(sqlite3_db_filename(db_.get(), "main")), banco_afd, recurso);
  }

  std::u16string DbmsDescription() override { return u"SQLite " + U16(sqlite3_libversion()); }

 private:
  // Waits for another process's write lock in short naps, and gives up at
  // once on a stop request: a stop must not wait out the timeout, however
  // many statements are left.
  static int OnBusy(void* self, int count) {
    auto* session = static_cast<SqliteSession*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) session->busy_since_ = now;
    if (StopRequested() || now - session->busy_since_ >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(kBusyNap);
    return 1;
  }

  void EnterGate() {
    if (gate_.in) return;
    if (!gate_.gate.Enter(kBusyTimeout)) {
      throw DatabaseError(kSqliteLeadIn + std::string(sqlite3_errstr(SQLITE_BUSY)) +
                          (StopRequested() ? " (parada solicitada)" : ""));
    }
    gate_.in = true;
  }

  void LeaveGate() noexcept {
    if (!gate_.in) return;
    gate_.in = false;
    gate_.gate.Leave();
  }

  StatementHandle Prepare(const std::u16string& sql) {
    const SqliteStatement adapted = AdaptToSqlite(sql);
    attachments_.Attach(adapted.databases, InTransaction());
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    const auto* begin = adapted.sql.data();
    const int bytes = static_cast<int>(adapted.sql.size() * sizeof(char16_t));
    if (sqlite3_prepare16_v3(db_.get(), begin, bytes, SQLITE_PREPARE_PERSISTENT, &raw, &tail) !=
        SQLITE_OK) {
      ThrowLastError(db_.get());
    }
    StatementHandle statement(raw);
    // A second statement in the same text would be skipped silently.
    const auto* rest = static_cast<const char16_t*>(tail);
    const size_t rest_size = adapted.sql.size() - static_cast<size_t>(rest - begin);
    if (rest_size == 0) return statement;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare16_v2(
        db_.get(), rest, static_cast<int>(rest_size * sizeof(char16_t)), &next, nullptr);
    StatementHandle second(next);
    if (rc != SQLITE_OK || second) {
      throw DatabaseError("Apenas uma instrução pode ser executada por vez: " +
                          Utf16ToUtf8(std::u16string_view(rest, rest_size)));
    }
    return statement;
  }

  // Runs a statement of our own, not kept in the cache.
  void RunOnce(const std::u16string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare16_v2(db_.get(), sql.data(), static_cast<int>(sql.size() * sizeof(char16_t)),
                             &raw, nullptr) != SQLITE_OK) {
      ThrowLastError(db_.get());
    }
    StatementHandle statement(raw);
    Run(statement.get());
  }

  void Bind(sqlite3_stmt* statement, const std::vector<Value>& params) {
    const int expected = sqlite3_bind_parameter_count(statement);
    if (static_cast<size_t>(expected) != params.size()) {
      throw DatabaseError("A instrução tem " + std::to_string(expected) + " parâmetros, mas " +
                          std::to_string(params.size()) + " valores foram informados");
    }
    for (int i = 0; i < expected; ++i) {
      const Value& value = params[static_cast<size_t>(i)];
      int rc = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(statement, i + 1, *number);
      } else if (const std::u16string* text = TextIn(value)) {
        // The values outlive the statement's run: bindings are cleared on exit.
        rc = sqlite3_bind_text16(statement, i + 1, text->data(),
                                 static_cast<int>(text->size() * sizeof(char16_t)), SQLITE_STATIC);
      } else {
        rc = sqlite3_bind_null(statement, i + 1);
      }
      if (rc != SQLITE_OK) ThrowLastError(db_.get());
    }
  }

  ResultSet Run(sqlite3_stmt* statement) {
    ResultSet result;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(statement, c));
      result.columns.emplace_back(name ? name : u"");
    }
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) ThrowLastError(db_.get());
      std::vector<Value> row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(ReadColumn(statement, c));
      result.rows.push_back(std::move(row));
    }
    return result;
  }

  // This process's writers of the main file take turns (see WriterGate).
  // Declared first: a turn still held is given back only after the
  // connection has closed, which rolls back what was open.
  struct GateTurn {
    sqlite::WriterGate& gate;
    bool in = false;
    ~GateTurn() {
      if (in) gate.Leave();
    }
  } gate_;
  // Declared before the cache: statements are finalized before the connection closes.
  DatabaseHandle db_;
  SqliteAttachments attachments_{[this](const std::u16string& sql) { RunOnce(sql); },
                                 [this] { return U16(sqlite3_db_filename(db_.get(), "main")); }};
  StatementCache<StatementHandle> cache_{kCachedStatements};
  std::chrono::steady_clock::time_point busy_since_;
};

}  // namespace

std::unique_ptr<Session> OpenSqliteSession(const ConnectionSettings& settings) {
  // An empty name would open a private temporary database: say what a
  // missing file says instead.
  if (settings.Database.empty()) {
    throw DatabaseError(kSqliteLeadIn + std::string(sqlite3_errstr(SQLITE_CANTOPEN)) +
                        " (nenhum arquivo de banco de dados informado" + EmOrigem(settings) + ")");
  }
  const std::string path = Utf16ToUtf8(settings.Database);
  RestoreCompanionWriteAccess(settings.Database);
  sqlite3* raw = nullptr;
  // Read-write without create: a wrong path must fail as an absent server does.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw DatabaseError(kSqliteLeadIn + message + " (" + path + ")");
  }
  return std::make_unique<SqliteSession>(std::move(db));
}

}  // namespace quelvar::db
