#pragma once

#include <string>
#include <string_view>

namespace quelvar::host {

// What `quelvar check` asks the catalogue, per DBMS (`dbms` as
// Session::DbmsDescription names it). Each gives one row with column n.

// The tables of the AFD database, through the same three-part name form as
// the pass, so it proves that form works. Throws DatabaseError when
// `banco_afd` may not go into statement text.
std::u16string AfdTablesProbe(std::u16string_view dbms, std::u16string_view banco_afd);

// 1 when the application database has spImportaAfd.
std::u16string ImportProcedureProbe(std::u16string_view dbms);

}  // namespace quelvar::host
