#pragma once

#include <set>
#include <string>
#include <string_view>

#include "external/database/Connection.h"

namespace quelvar::collect {

// Which records of one clock were handed to the application's import
// procedure, kept where the procedure's own work is kept: table
// tbcoletaentregue of the application database.
//
// It exists because a transaction over two SQLite files in WAL mode is atomic
// in each file, not across them: at COMMIT, SQLite writes the main file (the
// application database, where the procedure works) before the attached AFD
// database. A process that dies between the two leaves the record imported and
// its AFD row missing, so the next pass fetches it again. The mark, written in
// the same transaction as the procedure call and to the same file, survives
// exactly when the import does: a record marked but not stored is stored
// without being handed over a second time. SQL Server commits both databases
// as one transaction and needs no mark (`Necessario` is false there).
//
// Marks of stored records are removed when the clock's collection ends and
// at the start of its next turn, so the table holds only the records of
// turns in progress or cut short.
// Belongs to the thread that owns the connection, like the turn; its users
// hold the clock's lock, so no other process marks this clock meanwhile.
// Database failures throw DatabaseError.
class EntregasAfd {
 public:
  // REQUIRES: banco_afd and idrep are safe identifiers (IdentificadorSeguro);
  // conexao is connected and outlives this object.
  EntregasAfd(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep);

  // Whether this connection needs the marks (its DBMS commits the two
  // databases one after the other).
  bool Necessario() const { return necessario_; }

  // Creates the table when missing, forgets the marks of records whose AFD
  // row is there, and reads the rest: records handed over whose row was lost
  // with a killed process. Outside a transaction, before the first record.
  void Prepara();

  // Whether the record (nine-digit NSR) was handed over by an earlier run
  // that died before its AFD row was committed.
  bool JaEntregue(std::u16string_view nsr) const;

  // Marks the record as handed over; inside the transaction of its
  // procedure call. A mark already there stays.
  void Marca(std::u16string_view nsr);

  // Forgets the marks of records whose AFD row is there: once both are
  // committed, the mark has nothing left to tell. Outside a transaction.
  void Esquece();

 private:
  db::Connection& conexao_;
  std::u16string banco_afd_;
  std::u16string idrep_;
  bool necessario_;
  std::set<std::u16string, std::less<>> sem_linha_;
};

}  // namespace quelvar::collect
