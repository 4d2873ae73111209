/*
 * Builds the version table's statements as lines for Query, with the table name inserted as given;
 * `:familia` and `:versao` are bound by name.
 */
#include "external/database/SchemaVersionStatements.h"

#include <string>

#include "external/database/EnsureTable.h"

namespace quelvar::db {
namespace {

std::u16string Name(std::u16string_view table) {
  return std::u16string(table);
}

}  // namespace

SqlLines VersionTableProbe(std::u16string_view table) {
  return TableProbe(table);
}

SqlLines VersionTableCreate(std::u16string_view table) {
  return {
      u"create table " + Name(table) + u" (",
      u"  familia varchar(40) not null primary key,",
      u"  versao int not null,",
      u"  datahora datetime null",
      u")",
  };
}

SqlLines VersionRead(std::u16string_view table) {
  return {u"select versao from " + Name(table) + u" where familia = :familia"};
}

// The not-exists guard makes a second run add nothing; :familia appears twice, and both markers
// take the same bound value.
SqlLines VersionRowInsert(std::u16string_view table) {
  return {
      u"insert into " + Name(table) + u" (familia, versao, datahora)",
      u"select :familia, 0, getdate()",
      u"where not exists (select 1 from " + Name(table) + u" where familia = :familia)",
  };
}

SqlLines VersionRowLock(std::u16string_view table) {
  // Setting versao to itself changes nothing but takes the row's write lock.
  return {u"update " + Name(table) + u" set versao = versao where familia = :familia"};
}

SqlLines VersionWrite(std::u16string_view table) {
  return {u"update " + Name(table) + u" set versao = :versao, datahora = getdate()",
          u"where familia = :familia"};
}

}  // namespace quelvar::db
