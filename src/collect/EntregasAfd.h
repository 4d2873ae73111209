#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "external/database/Connection.h"

namespace quelvar::collect {

// The last record of one clock handed to the application's import procedure,
// kept where the procedure's own work is kept: table tbcoletaentregue of the
// application database, one row per clock.
//
// It exists because a transaction over two SQLite files in WAL mode is atomic
// in each file, not across them: at COMMIT, SQLite writes the main file (the
// application database, where the procedure works) before the attached AFD
// database. A process that dies between the two leaves the record imported and
// its AFD row missing, so the next pass would fetch it again and hand it over
// a second time. The mark, written in the same transaction as the procedure
// call and to the same file, survives exactly when the import does. Only the
// last commit of a clock can be cut in two (every earlier one ended in both
// files before the next began, and one process serves a clock at a time), so
// one row per clock is enough; it keeps the line, so that the next turn
// stores the missing row itself, without the clock and without a second
// hand-over. SQL Server commits both databases as one transaction and needs
// no mark (`Necessario` is false there).
//
// Belongs to the thread that owns the connection, like the turn; its users
// hold the clock's lock. Database failures throw DatabaseError.
class EntregasAfd {
 public:
  // REQUIRES: banco_afd and idrep are safe identifiers (IdentificadorSeguro);
  // conexao is connected and outlives this object.
  EntregasAfd(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep);

  // Whether this connection needs the mark (its DBMS commits the two
  // databases one after the other).
  bool Necessario() const { return necessario_; }

  // Creates the table (and the clock's row) when missing; when the last
  // record handed over has no AFD row, stores it in a transaction of its own
  // and returns its NSR. Outside a transaction, before the first record.
  std::optional<std::u16string> Prepara();

  // Marks the record as handed over; inside the transaction of its
  // procedure call.
  void Marca(std::u16string_view linha);

  // Clears the mark once every record of the turn is committed in both
  // files, so that rows an administrator deletes later are fetched and
  // handed over again, as they always were. Outside a transaction.
  void Esquece();

 private:
  db::Connection& conexao_;
  std::u16string banco_afd_;
  std::u16string idrep_;
  bool necessario_;
};

}  // namespace quelvar::collect
