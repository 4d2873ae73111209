/*
 * Tests a table by running a probe and creates it when the probe fails, probing again after a
 * failed create.
 */
#include "external/database/EnsureTable.h"

#include "external/database/DatabaseError.h"
#include "external/database/Query.h"

namespace quelvar::db {

std::vector<std::u16string> TableProbe(std::u16string_view table) {
  // "where 1 = 0" reads no row, so the probe stays cheap on a large table yet still fails while
  // the table is missing.
  return {u"select count(*) as quantos from " + std::u16string(table) + u" where 1 = 0"};
}

bool TableAnswers(Connection& connection, const std::vector<std::u16string>& probe) {
  try {
    Query query(connection);
    query.SQL.AddLines(probe);
    query.Open();
    return true;
  } catch (const DatabaseError&) {
    return false;
  }
}

void EnsureTable(Connection& connection, const std::vector<std::u16string>& probe,
                 const std::vector<std::u16string>& create) {
  if (TableAnswers(connection, probe)) return;
  try {
    Query query(connection);
    query.SQL.AddLines(create);
    query.ExecSQL();
  } catch (const DatabaseError&) {
    // If the probe now answers, another connection made the table first and the error is dropped;
    // otherwise the create's error is rethrown.
    if (TableAnswers(connection, probe)) return;
    throw;
  }
}

}  // namespace quelvar::db
