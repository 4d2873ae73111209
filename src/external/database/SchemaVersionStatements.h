#pragma once

#include <string_view>

#include "external/database/SchemaUpgrade.h"

namespace quelvar::db {

// The statements of the version table, one row per family of our own tables
// (familia, versao, datahora), in the server's dialect. `table` is the name
// as statements write it (a three-part name for the AFD database).

// Fails when the table is missing; no rows otherwise.
SqlLines VersionTableProbe(std::u16string_view table);
SqlLines VersionTableCreate(std::u16string_view table);
// The family's version as column versao; no row when none is recorded.
// Parameter familia.
SqlLines VersionRead(std::u16string_view table);
// Adds the family's row at version 0 unless it has one; parameter familia.
SqlLines VersionRowInsert(std::u16string_view table);
// Writes the family's row without changing it, inside a transaction: a
// second writer of the row waits on either server until the first commits.
// Parameter familia.
SqlLines VersionRowLock(std::u16string_view table);
// Records a version; parameters familia, versao.
SqlLines VersionWrite(std::u16string_view table);

}  // namespace quelvar::db
