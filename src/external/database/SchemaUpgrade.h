#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "external/database/Connection.h"

namespace quelvar::db {

using SqlLines = std::vector<std::u16string>;

// One numbered change of a family of our own tables: what brings the family
// from `version - 1` to `version`.
struct SchemaStep {
  std::int32_t version = 0;
  // A statement that runs without error when the change is there already
  // (the table or the column answers), so that a database made before
  // versions were kept, or by another process that died before recording
  // the version, is not changed twice. Empty: the step has no such test and
  // relies on the recorded version alone.
  SqlLines applied_probe;
  // The change, one statement each, in the server's dialect.
  std::vector<SqlLines> statements;
};

// The tables of one concern (the collection ledger, clock health) and every
// step they took, oldest first, numbered 1, 2, 3... A later release appends
// a step; it never edits one that has shipped.
struct SchemaFamily {
  std::u16string name;  // its row in the version table
  std::vector<SchemaStep> steps;

  std::int32_t Latest() const { return steps.empty() ? 0 : steps.back().version; }
};

// What an upgrade found and left.
struct SchemaUpgrade {
  std::int32_t found = 0;  // the recorded version; 0 when none was recorded
  std::int32_t now = 0;    // the version recorded afterwards
};

// Brings `family` to its latest version: creates the version table
// `version_table` when missing, then, unless the recorded version is current
// already (one read, the common case), runs each later step once, in order,
// in one transaction that also records the version. Another process or
// connection upgrading the same family at the same moment waits for that
// transaction and then finds nothing to do. A version above the latest (a
// database a later release has upgraded) is left as it is. Throws
// DatabaseError; a step that fails leaves the recorded version where it was.
// REQUIRES: outside a transaction; version_table is a safe name.
SchemaUpgrade UpgradeSchema(Connection& connection, std::u16string_view version_table,
                            const SchemaFamily& family);

}  // namespace quelvar::db
