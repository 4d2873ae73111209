#include "external/database/SchemaUpgrade.h"

#include <algorithm>
#include <optional>

#include "external/database/DatabaseError.h"
#include "external/database/EnsureTable.h"
#include "external/database/Query.h"
#include "external/database/SchemaVersionStatements.h"
#include "external/database/Transaction.h"

namespace quelvar::db {
namespace {

void Run(Connection& connection, const SqlLines& lines) {
  Query query(connection);
  query.SQL.AddLines(lines);
  query.ExecSQL();
}

// A statement on the family's row of the version table.
void RunOnRow(Connection& connection, const SqlLines& lines, std::u16string_view family,
              std::optional<std::int32_t> version = std::nullopt) {
  Query query(connection);
  query.SQL.AddLines(lines);
  query.ParamVarchar(u"familia", std::u16string(family));
  if (version) query.ParamInteger(u"versao", *version);
  query.ExecSQL();
}

std::optional<std::int32_t> Recorded(Connection& connection, std::u16string_view table,
                                     std::u16string_view family) {
  Query query(connection);
  query.SQL.AddLines(VersionRead(table));
  query.ParamVarchar(u"familia", std::u16string(family));
  query.Open();
  if (query.Eof()) return std::nullopt;
  return static_cast<std::int32_t>(query.FieldByName(u"versao").AsInteger());
}

}  // namespace

SchemaUpgrade UpgradeSchema(Connection& connection, std::u16string_view version_table,
                            const SchemaFamily& family) {
  SchemaUpgrade result;
  // The version read alone when the table is there: every turn makes sure
  // of its tables, and almost always finds them current.
  std::optional<std::int32_t> recorded;
  try {
    recorded = Recorded(connection, version_table, family.name);
  } catch (const DatabaseError&) {
    EnsureTable(connection, VersionTableProbe(version_table), VersionTableCreate(version_table));
    recorded = Recorded(connection, version_table, family.name);
  }
  result.found = recorded.value_or(0);
  result.now = result.found;
  if (result.found >= family.Latest()) return result;

  // The row exists before the transaction, so that the lock below has a row
  // to wait on. Two connections adding it at once: the loser's insert fails
  // on the key, and the row is there all the same.
  try {
    RunOnRow(connection, VersionRowInsert(version_table), family.name);
  } catch (const DatabaseError&) {
    if (!Recorded(connection, version_table, family.name)) throw;
  }

  Transaction transaction(connection);
  RunOnRow(connection, VersionRowLock(version_table), family.name);
  // Read again under the lock: whoever held it before may have done the work.
  result.found = Recorded(connection, version_table, family.name).value_or(0);
  for (const SchemaStep& step : family.steps) {
    if (step.version <= result.found) continue;
    if (step.applied_probe.empty() || !TableAnswers(connection, step.applied_probe)) {
      for (const SqlLines& statement : step.statements) Run(connection, statement);
    }
    RunOnRow(connection, VersionWrite(version_table), family.name, step.version);
  }
  transaction.Commit();
  result.now = std::max(result.found, family.Latest());
  return result;
}

}  // namespace quelvar::db
