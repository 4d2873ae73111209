#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "external/database/Connection.h"

namespace quelvar::db {

// A probe of `table` (a name as statements write it): a statement that reads
// no row and fails while the table is missing.
std::vector<std::u16string> TableProbe(std::u16string_view table);

// Whether the probe (a statement that fails while the table is missing, such
// as TableProbe's) runs on the connection. Any failure
// counts as missing: a statement that follows reports other causes.
bool TableAnswers(Connection& connection, const std::vector<std::u16string>& probe);

// Creates the table with `create` unless the probe answers. A table made by
// another connection between the probe and the create (workers of one pass,
// or two instances, meeting on a first run) is no error; any other failure
// throws DatabaseError.
void EnsureTable(Connection& connection, const std::vector<std::u16string>& probe,
                 const std::vector<std::u16string>& create);

}  // namespace quelvar::db
