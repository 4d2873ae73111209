// What every backend must do for the system, on SQLite database files: the
// system's own statements in SQL Server's dialect run unchanged.

#include <gmock/gmock.h>

#ifndef _WIN32
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "common/Utf.h"
#include "external/database/BackendFixture.h"
#include "external/database/DatabaseError.h"
#include "external/database/Transaction.h"

namespace quelvar::db::testing {
namespace {

using ::testing::HasSubstr;

// "Recepção", "Galpão", "João" from code units, independent of this file's encoding.
const std::u16string kRecepcao = u"Recep\u00e7\u00e3o";
const std::u16string kAccents = u"Jo\u00e3o \u00c1\u00c9\u00cd\u00d3\u00da \u00e7\u00f5\u00ea";

TEST_P(DatabaseBehaviour, AccentedTextRoundTripsBoundAndLiteral) {
  Exec({u"create table t (id integer, nome text)"});
  auto insert = NewQuery({u"insert into t (id, nome) values (1, :nome)"});
  insert->ParamText(u"nome", kAccents);
  insert->ExecSQL();
  Exec({u"insert into t (id, nome) values (2, '" + kRecepcao + u"')"});

  auto query = NewQuery(
      {u"select id, nome from t where nome = :nome or nome = '" + kRecepcao + u"' order by id"});
  query->ParamText(u"nome", kAccents);
  query->Open();
  ASSERT_EQ(query->RecordCount(), 2u);
  EXPECT_EQ(query->FieldByName(u"nome").AsString(), kAccents);
  query->Next();
  EXPECT_EQ(query->FieldByName(u"nome").AsString(), kRecepcao);
}

TEST_P(DatabaseBehaviour, NullsReadAsEmptyTextAndZero) {
  Exec({u"create table t (texto text, numero integer)"});
  Exec({u"insert into t (texto, numero) values (null, null)"});
  auto query = NewQuery({u"select texto, numero from t"});
  query->Open();
  ASSERT_EQ(query->RecordCount(), 1u);
  for (const auto* column : {u"texto", u"numero"}) {
    EXPECT_TRUE(query->FieldByName(column).IsNull());
    EXPECT_EQ(query->FieldByName(column).AsString(), u"");
    EXPECT_EQ(query->FieldByName(column).AsInteger(), 0);
  }
}

TEST_P(DatabaseBehaviour, ParametersAreIntegersTextsAndRepeatableByAnyCase) {
  Exec({u"create table t (a integer, b integer, c text)"});
  auto insert = NewQuery({u"insert into t (a, b, c) values (:Valor, :valor, :TEXTO)"});
  insert->ParamInteger(u"VALOR", 9007199254740993);  // beyond a double's precision
  insert->ParamText(u"texto", u"000123");
  insert->ExecSQL();
  insert->ParamInteger(u"valor", -42);
  insert->ParamText(u"texto", u"");
  insert->ExecSQL();

  auto query = NewQuery({u"select a, b, c from t where a = :v order by a"});
  query->ParamInteger(u"v", 9007199254740993);
  query->Open();
  ASSERT_EQ(query->RecordCount(), 1u);
  EXPECT_EQ(query->FieldByName(u"A").AsInteger(), 9007199254740993);
  EXPECT_EQ(query->FieldByName(u"b").AsInteger(), 9007199254740993);
  EXPECT_EQ(query->FieldByName(u"c").AsString(), u"000123");  // text stays text
  query->ParamInteger(u"v", -42);
  query->Open();
  ASSERT_EQ(query->RecordCount(), 1u);
  EXPECT_FALSE(query->FieldByName(u"c").IsNull());  // the empty text is not null
}

// Keys are sent as varchar text: stored and compared as the same text as
// wide text is, zeros and accents kept, empty not null.
TEST_P(DatabaseBehaviour, VarcharTextIsTheSameTextAsWideText) {
  Exec({u"create table t (nsr varchar(9), nome varchar(50))"});
  auto insert = NewQuery({u"insert into t (nsr, nome) values (:nsr, :nome)"});
  for (const auto& [nsr, nome] :
       {std::pair<std::u16string, std::u16string>{u"000000123", kAccents}, {u"", u"x"}}) {
    insert->ParamVarchar(u"nsr", nsr);
    insert->ParamVarchar(u"nome", nome);
    insert->ExecSQL();
  }
  auto query = NewQuery({u"select nsr, nome from t where nsr = :a or nsr = :b order by nsr"});
  query->ParamVarchar(u"a", u"000000123");
  query->ParamText(u"b", u"");
  query->Open();
  ASSERT_EQ(query->RecordCount(), 2u);
  EXPECT_FALSE(query->FieldByName(u"nsr").IsNull());
  EXPECT_EQ(query->FieldByName(u"nsr").AsString(), u"");
  query->Next();
  EXPECT_EQ(query->FieldByName(u"nsr").AsString(), u"000000123");
  EXPECT_EQ(query->FieldByName(u"nome").AsString(), kAccents);
  // A parameter set again takes the new value, whatever its kind was.
  query->ParamText(u"a", u"none");
  query->ParamVarchar(u"b", u"000000123");
  query->Open();
  ASSERT_EQ(query->RecordCount(), 1u);
  EXPECT_EQ(query->FieldByName(u"nsr").AsString(), u"000000123");
}

TEST_P(DatabaseBehaviour, FieldsOfAnEmptyResultReadAsNullAndUnknownFieldsFail) {
  Exec({u"create table t (a text)"});
  auto query = NewQuery({u"select a from t"});
  query->Open();
  EXPECT_TRUE(query->Eof());
  EXPECT_EQ(query->FieldByName(u"a").AsString(), u"");
  EXPECT_EQ(query->FieldByName(u"A").AsInteger(), 0);
  EXPECT_THAT(ErrorOf([&] { query->FieldByName(u"b"); }), HasSubstr("'b'"));
}

TEST_P(DatabaseBehaviour, FailingStatementsCarryTheDriversMessage) {
  EXPECT_THAT(ErrorOf([&] { Exec({u"select * from nao_existe"}); }),
              HasSubstr("no such table: nao_existe"));
  EXPECT_THAT(ErrorOf([&] { Exec({u"selec 1"}); }), HasSubstr("syntax error"));
  // The connection stays usable after a failure.
  EXPECT_EQ(Single({u"select 'ok' as r"}, u"r"), u"ok");
}

TEST_P(DatabaseBehaviour, ARepeatedStatementTakesNewValuesAlsoAfterAFailure) {
  Exec({u"create table t (k text primary key)"});
  auto insert = NewQuery({u"insert into t (k) values (:k)"});
  for (int i = 0; i < 300; ++i) {
    insert->ParamText(u"k", ToU16(i));
    insert->ExecSQL();
  }
  insert->ParamText(u"k", u"7");
  EXPECT_THAT(ErrorOf([&] { insert->ExecSQL(); }), HasSubstr("UNIQUE"));
  insert->ParamText(u"k", u"novo");
  insert->ExecSQL();
  EXPECT_EQ(Single({u"select count(*) as n from t"}, u"n"), u"301");
}

// A kept statement must not hand back the rows before an error as its result.
TEST_P(DatabaseBehaviour, AnErrorAfterTheFirstRowsIsReportedAndTheStatementStaysUsable) {
  Exec({u"create table t (a integer)"});
  Exec({u"insert into t values (1), (2), (-9223372036854775807 - 1)"});
  auto query = NewQuery({u"select abs(a) as v from t where a >= :minimo order by a desc"});
  for (int round = 0; round < 2; ++round) {
    query->ParamInteger(u"minimo", std::numeric_limits<std::int64_t>::min());
    EXPECT_THAT(ErrorOf([&] { query->Open(); }), HasSubstr("integer overflow"));
    query->ParamInteger(u"minimo", 0);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2u);
  }
}

// More distinct texts than any cache keeps (one table per clock), used in turns.
TEST_P(DatabaseBehaviour, ManyDistinctStatementsInTurnsEachReachTheirOwnTable) {
  constexpr int kTables = 150;
  for (int t = 0; t < kTables; ++t) Exec({u"create table t" + ToU16(t) + u" (a integer)"});
  for (int round = 0; round < 3; ++round) {
    for (int t = 0; t < kTables; ++t) {
      auto insert = NewQuery({u"insert into t" + ToU16(t) + u" (a) values (:a)"});
      insert->ParamInteger(u"a", t);
      insert->ExecSQL();
    }
  }
  for (int t : {0, 77, kTables - 1}) {
    EXPECT_EQ(Single({u"select count(*) as n from t" + ToU16(t)}, u"n"), u"3");
    EXPECT_EQ(Single({u"select max(a) - min(a) as d from t" + ToU16(t)}, u"d"), u"0");
  }
}

TEST_P(DatabaseBehaviour, EachStatementCommitsOnItsOwn) {
  Exec({u"create table t (a text)"});
  Exec({u"insert into t (a) values ('x')"});
  Connection other;
  other.Settings = GetParam().settings(AppFile());
  other.Connect();
  Query query(other);
  query.SQL.Add(u"select a from t");
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1u);
}

TEST_P(DatabaseBehaviour, AConnectionThatCannotOpenCarriesTheMessageAndCreatesNothing) {
  const auto missing = folder_.Path() / "nao_existe.db";
  for (const auto& file : {missing, std::filesystem::path()}) {
    Connection connection;
    connection.Settings = GetParam().settings(file);
    EXPECT_THAT(
        ErrorOf([&] { connection.Connect(); }),
        HasSubstr(file.empty() ? GetParam().unconfigured_message : GetParam().missing_file_message))
        << file;
    EXPECT_FALSE(connection.Connected());
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

std::u16string AfdTable() {
  return u"halvoret_afd.dbo.tbafd_" + kClock;
}

// --- transactions ---

void Run(Connection& connection, const std::u16string& sql) {
  Query query(connection);
  query.SQL.Add(sql);
  query.ExecSQL();
}

// The AFD table of kClock and an import procedure that refuses lines ending
// in "X" (as an application's import may refuse a record).
void CreateAfdTableAndImport(Connection& connection) {
  Run(connection,
      u"CREATE TABLE " + AfdTable() + u" (nsr varchar(9) NOT NULL PRIMARY KEY, conteudo text)");
  Run(connection, u"create table marcacao (linha text, idrep text)");
  Run(connection,
      u"create view spImportaAfd as select linha, idrep, 0 as idempresa, 0 as idunidade "
      u"from marcacao where 0");
  Run(connection,
      u"create trigger spImportaAfd_importa instead of insert on spImportaAfd begin "
      u"select raise(abort, 'importacao recusada') where new.linha like '%X'; "
      u"insert into marcacao values (new.linha, new.idrep); end");
}

// Stores one record and hands it to the import, as a collection does.
void StoreAndImport(Connection& connection, const std::u16string& linha) {
  Query insert(connection);
  insert.SQL.Add(u"insert into " + AfdTable() + u" (nsr, conteudo) values (:pnsr, :pconteudo)");
  insert.ParamText(u"pnsr", linha.substr(0, 9));
  insert.ParamText(u"pconteudo", linha);
  insert.ExecSQL();
  Query exec(connection);
  exec.SQL.Add(u"exec spImportaAfd :plinha, :prep, :pidempresa, :pidunidade");
  exec.ParamText(u"plinha", linha);
  exec.ParamText(u"prep", kClock);
  exec.ParamInteger(u"pidempresa", 1);
  exec.ParamInteger(u"pidunidade", 1);
  exec.ExecSQL();
}

using Counts = std::pair<std::u16string, std::u16string>;

// Stored and imported records, as a connection of its own sees them.
Counts Seen(const ConnectionSettings& settings) {
  Connection other;
  other.Settings = settings;
  other.Connect();
  auto count = [&](const std::u16string& table) {
    Query query(other);
    query.SQL.Add(u"select count(*) as n from " + table);
    query.Open();
    return query.FieldByName(u"n").AsString();
  };
  return {count(AfdTable()), count(u"marcacao")};
}

TEST_P(DatabaseBehaviour, ARecordAndItsImportTakeEffectTogetherOrNotAtAll) {
  CreateAfdTableAndImport(connection_);
  // Stored only once the import is committed.
  {
    Transaction transaction(connection_);
    StoreAndImport(connection_, u"0000000013121220261504");
    EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"0", u"0"}));
    transaction.Commit();
  }
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"1", u"1"}));

  // The import refuses: the stored record goes too.
  EXPECT_THAT(ErrorOf([&] {
                Transaction transaction(connection_);
                StoreAndImport(connection_, u"000000002312122026150X");
                transaction.Commit();
              }),
              HasSubstr("importacao recusada"));
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"1", u"1"}));

  // Rolled back after both succeeded.
  connection_.StartTransaction();
  StoreAndImport(connection_, u"0000000033121220261504");
  connection_.Rollback();
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"1", u"1"}));
  EXPECT_FALSE(connection_.Current().InTransaction());

  // Statements commit on their own again.
  StoreAndImport(connection_, u"0000000043121220261504");
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"2", u"2"}));
}

TEST_P(DatabaseBehaviour, AFailedStatementLeavesTheTransactionUsable) {
  CreateAfdTableAndImport(connection_);
  connection_.StartTransaction();
  StoreAndImport(connection_, u"0000000013121220261504");
  EXPECT_THAT(ErrorOf([&] { StoreAndImport(connection_, u"0000000013121220261504"); }),
              HasSubstr("UNIQUE"));
  EXPECT_THAT(ErrorOf([&] { StoreAndImport(connection_, u"000000002312122026150X"); }),
              HasSubstr("importacao recusada"));
  EXPECT_TRUE(connection_.Current().InTransaction());
  StoreAndImport(connection_, u"0000000033121220261504");
  connection_.Commit();
  // The refused import's insert ran before it, in the same transaction, and stays.
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"3", u"2"}));
}

TEST_P(DatabaseBehaviour, ACommitTheDbmsRefusesIsReportedAndLeftForRollback) {
  CreateAfdTableAndImport(connection_);
  Exec({u"pragma foreign_keys = on"});
  Exec({u"create table pai (id integer primary key)"});
  Exec({u"create table filho (pai integer references pai(id) deferrable initially deferred)"});
  connection_.StartTransaction();
  Exec({u"insert into filho values (9)"});  // checked only at commit
  StoreAndImport(connection_, u"0000000013121220261504");
  EXPECT_THAT(ErrorOf([&] { connection_.Commit(); }), HasSubstr("FOREIGN KEY"));
  EXPECT_TRUE(connection_.Current().InTransaction());
  connection_.Rollback();
  EXPECT_FALSE(connection_.Current().InTransaction());
  EXPECT_EQ(Single({u"select count(*) as n from filho"}, u"n"), u"0");
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"0", u"0"}));
}

TEST_P(DatabaseBehaviour, OneTransactionAtATimeAndRollbackWithoutOneIsHarmless) {
  connection_.Rollback();
  EXPECT_THAT(ErrorOf([&] { connection_.Commit(); }), HasSubstr("no transaction"));
  connection_.StartTransaction();
  EXPECT_THAT(ErrorOf([&] { connection_.StartTransaction(); }), HasSubstr("already open"));
  EXPECT_TRUE(connection_.Current().InTransaction());
  connection_.Commit();
  connection_.Rollback();
  Connection closed;
  closed.Rollback();
}

// Workers of one process write the same files: a second writer waits for the
// first one's transaction instead of failing.
TEST_P(DatabaseBehaviour, ASecondWriterWaitsForTheFirstToCommit) {
  CreateAfdTableAndImport(connection_);
  Connection other;
  other.Settings = GetParam().settings(AppFile());
  other.Connect();
  other.StartTransaction();
  StoreAndImport(other, u"0000000013121220261504");

  std::atomic<bool> second_done{false};
  std::string second_error = "<no error>";
  std::thread second([&] {
    second_error = ErrorOf([&] {
      Transaction transaction(connection_);
      StoreAndImport(connection_, u"0000000023121220261504");
      transaction.Commit();
    });
    second_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(second_done);
  other.Commit();
  second.join();
  EXPECT_EQ(second_error, "<no error>");
  EXPECT_EQ(Seen(GetParam().settings(AppFile())), (Counts{u"2", u"2"}));
}

// --- the clock lock ---

TEST_P(DatabaseBehaviour, ALockExcludesEveryOtherConnectionUntilReleased) {
  const std::u16string clock = u"tbafd_" + kClock;
  Connection other;
  other.Settings = GetParam().settings(AppFile());
  other.Connect();

  auto held = connection_.TryLock(kAfd, clock);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(other.TryLock(kAfd, clock), nullptr);
  // Other clocks, and the same clock id of another AFD database, are free.
  EXPECT_NE(other.TryLock(kAfd, u"tbafd_2"), nullptr);
  EXPECT_NE(other.TryLock(u"outro_afd", clock), nullptr);
  // Trying does not take it from its holder.
  EXPECT_EQ(other.TryLock(kAfd, clock), nullptr);

  held.reset();
  auto taken = other.TryLock(kAfd, clock);
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(connection_.TryLock(kAfd, clock), nullptr);
}

TEST_P(DatabaseBehaviour, ALockNameMustBeSafe) {
  for (const std::u16string name :
       {u"", u"../x", u"a/b", u"a\\b", u"a.b", u"a b", u"a;b", u"Recep\u00e7\u00e3o"}) {
    EXPECT_THAT(ErrorOf([&] { connection_.TryLock(kAfd, name); }),
                HasSubstr("Nome de trava inválido"))
        << Utf16ToUtf8(name);
    EXPECT_THAT(ErrorOf([&] { connection_.TryLock(name, u"tbafd_1"); }),
                HasSubstr("Nome de trava inválido"))
        << Utf16ToUtf8(name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
  }
}

// On SQLite every clock of an AFD database is locked in one file beside it,
// however large the fleet; one that cannot be opened is an error, not a lock
// held by someone else.
TEST_P(DatabaseBehaviour, OneLockFileBesideTheAfdDatabaseServesEveryClock) {
  std::vector<std::unique_ptr<Lock>> locks;
  for (int i = 0; i < 200; ++i) {
    locks.push_back(connection_.TryLock(kAfd, u"quelvar_rep_" + ToU16(i)));
    ASSERT_NE(locks.back(), nullptr) << i;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    if (entry.path().extension() == ".lock") files.push_back(entry.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::filesystem::path>{"halvoret_afd.lock"});
  locks.clear();

  std::filesystem::create_directory(folder_.Path() / "outro_afd.lock");
  EXPECT_THAT(ErrorOf([&] { connection_.TryLock(u"outro_afd", u"tbafd_2"); }),
              HasSubstr("outro_afd.lock"));
}

#ifndef _WIN32
// A run as root (an operator trying a pass by hand) must not leave a lock
// file that the service's own user cannot open afterwards.
TEST_P(DatabaseBehaviour, ALockFileMadeByRootBelongsToTheAfdDatabasesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file for another user";
  const auto afd = folder_.Path() / "halvoret_afd.db";
  ASSERT_EQ(chown(afd.c_str(), 4321, 4322), 0);
  ASSERT_EQ(chmod(afd.c_str(), 0660), 0);
  ASSERT_NE(connection_.TryLock(kAfd, u"tbafd_1"), nullptr);
  struct stat lock {};
  ASSERT_EQ(stat((folder_.Path() / "halvoret_afd.lock").c_str(), &lock), 0);
  EXPECT_EQ(lock.st_uid, 4321u);
  EXPECT_EQ(lock.st_gid, 4322u);
  EXPECT_EQ(lock.st_mode & 0777, 0660u);
}

// Runs `child` in a forked process (with connections of its own) and returns
// its exit code, or -1 when it did not exit normally.
int InChildProcess(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 2;
    try {
      code = child();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Write access taken from two databases and their companion files (write-
// ahead log, shared-memory index), then given back to the database files
// alone: the connection gives the companions the database file's permissions
// again, for the main database and for an attached one, and a database whose
// own file stays read-only keeps its companions as they are. Root ignores
// permissions, so as root the child process becomes another user first.
TEST_P(DatabaseBehaviour, CompanionFilesLeftReadOnlyGetTheDatabaseFilesPermissionsBack) {
  const auto folder = folder_.Path() / "somente_leitura";
  std::filesystem::create_directory(folder);
  const uid_t user = 65534;  // nobody
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder.c_str(), user, user), 0);
  }
  const auto settings = GetParam().settings(folder / "aplicacao.db");
  const auto child = [&]() -> int {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                           setresuid(user, user, user) != 0)) {
      return 3;
    }
    // Databases in WAL mode whose companions stay behind: their connections
    // are left open.
    std::vector<std::unique_ptr<Connection>> kept;
    for (const char* name : {"aplicacao.db", "halvoret_afd.db", "lido.db"}) {
      CreateFile(folder / name);
      kept.push_back(std::make_unique<Connection>());
      kept.back()->Settings.Protocol = u"sqlite";
      kept.back()->Settings.Database = U16((folder / name).string());
      kept.back()->Connect();
      Query create(*kept.back());
      create.SQL.Add(u"create table t (n integer)");
      create.ExecSQL();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      chmod(entry.path().c_str(), 0444);
    }
    chmod((folder / "aplicacao.db").c_str(), 0640);
    chmod((folder / "halvoret_afd.db").c_str(), 0640);
    chmod((folder / "lido.db").c_str(), 0400);  // still read-only, other permissions
    Connection own;
    own.Settings = settings;
    own.Connect();
    for (const char16_t* table : {u"t", u"halvoret_afd.dbo.t"}) {
      Query insert(own);
      insert.SQL.Add(std::u16string(u"insert into ") + table + u" (n) values (1)");
      insert.ExecSQL();
    }
    try {  // attached, and read if it can be: its file stays read-only
      Query read(own);
      read.SQL.Add(u"select count(*) as n from lido.dbo.t");
      read.Open();
    } catch (const DatabaseError&) {
    }
    const auto mode = [&](const char* file) {
      struct stat status {};
      stat((folder / file).c_str(), &status);
      return status.st_mode & 0777;
    };
    const bool ok = mode("halvoret_afd.db-wal") == 0640 && mode("aplicacao.db-shm") == 0640 &&
                    mode("lido.db-wal") == 0444 && mode("lido.db-shm") == 0444;
    return ok ? 0 : 5;
  };
  EXPECT_EQ(InChildProcess(child), 0);
}

TEST_P(DatabaseBehaviour, ALockExcludesOtherProcessesAndDiesWithItsHolder) {
  const auto settings = GetParam().settings(AppFile());
  auto try_lock = [&settings] {
    Connection own;
    own.Settings = settings;
    own.Connect();
    return own.TryLock(kAfd, u"tbafd_1") ? 0 : 1;
  };
  {
    auto held = connection_.TryLock(kAfd, u"tbafd_1");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(InChildProcess(try_lock), 1) << "the child took a lock held here";
  }
  EXPECT_EQ(InChildProcess(try_lock), 0) << "the released lock stayed taken";

  // A holder that is killed leaves the lock free.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    Connection own;
    own.Settings = settings;
    own.Connect();
    auto lock = own.TryLock(kAfd, u"tbafd_1");
    const char taken = lock ? 'S' : 'N';
    if (write(ready[1], &taken, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'S');
  EXPECT_EQ(connection_.TryLock(kAfd, u"tbafd_1"), nullptr);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_NE(connection_.TryLock(kAfd, u"tbafd_1"), nullptr);
}
#endif

TEST_P(DatabaseBehaviour, QuotedTextIsNeverAdapted) {
  const std::u16string literal = u"halvoret_afd.dbo.x getdate() exec top 1 :naoparametro";
  EXPECT_EQ(Single({u"select '" + literal + u"' as r"}, u"r"), literal);
}

// Every message reaches the Portuguese activity log: our own in Portuguese,
// the driver's in its own words after a Portuguese lead-in.
TEST_P(DatabaseBehaviour, MessagesArePortugueseAndKeepTheDriversWords) {
  const std::string& lead_in = GetParam().driver_lead_in;
  const std::string missing_table = ErrorOf([&] { Exec({u"select * from nao_existe"}); });
  EXPECT_EQ(missing_table.rfind(lead_in, 0), 0u) << missing_table;
  EXPECT_THAT(missing_table, HasSubstr("no such table: nao_existe"));

  Connection missing;
  missing.Settings = GetParam().settings(folder_.Path() / "nao_existe.db");
  const std::string unopened = ErrorOf([&] { missing.Connect(); });
  EXPECT_EQ(unopened.rfind(lead_in, 0), 0u) << unopened;

  auto query = NewQuery({u"select 'doze' as n"});
  query->Open();
  EXPECT_EQ(ErrorOf([&] { query->FieldByName(u"m"); }), "Campo 'm' não encontrado");
  EXPECT_EQ(ErrorOf([&] { query->FieldByName(u"n").AsInteger(); }),
            "'doze' não é um valor inteiro válido");
}

}  // namespace
}  // namespace quelvar::db::testing
