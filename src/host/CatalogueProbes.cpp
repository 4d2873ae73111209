/*
 * Builds the statement text for two catalogue checks. Each chooses SQLite's sqlite_master or SQL
 * Server's system catalogues by whether the DBMS description starts with "SQLite", a
 * case-sensitive test.
 */
#include "host/CatalogueProbes.h"

#include "collect/IdentificadorSeguro.h"
#include "common/Utf.h"
#include "external/database/DatabaseError.h"

namespace quelvar::host {

std::u16string AfdTablesProbe(std::u16string_view dbms, std::u16string_view banco_afd) {
  // The name is spliced into the statement text, so anything IdentificadorSeguro rejects stops
  // here before any SQL is built.
  if (!collect::IdentificadorSeguro(banco_afd)) {
    throw db::DatabaseError(Utf16ToUtf8(u"Nome do banco AFD inválido: " +
                                        std::u16string(banco_afd) +
                                        u" (use apenas letras, dígitos e sublinhado)"));
  }
  // Bracketed: a database name may start with a digit.
  const std::u16string banco = u"[" + std::u16string(banco_afd) + u"]";
  if (dbms.starts_with(u"SQLite")) {
    return u"select count(*) as n from " + banco + u".dbo.sqlite_master where type = 'table'";
  }
  return u"select count(*) as n from " + banco + u".dbo.sysobjects where xtype = 'U'";
}

std::u16string ImportProcedureProbe(std::u16string_view dbms) {
  // On SQLite, spImportaAfd is looked for as a view.
  if (dbms.starts_with(u"SQLite")) {
    return u"select count(*) as n from sqlite_master where type = 'view' and name = "
           u"'spImportaAfd'";
  }
  return u"select count(*) as n from sys.objects where name = 'spImportaAfd' and type in ('P', "
         u"'PC')";
}

}  // namespace quelvar::host
