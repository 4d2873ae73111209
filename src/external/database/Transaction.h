#pragma once

#include "external/database/Connection.h"

namespace quelvar::db {

// A transaction for the length of a scope: started on construction, rolled
// back on destruction unless committed, so that an exception between two
// statements that belong together leaves neither of them.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) {
    connection_.StartTransaction();
  }
  ~Transaction() {
    if (!done_) connection_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Throws DatabaseError when the DBMS refuses; the destructor then rolls back.
  void Commit() {
    connection_.Commit();
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace quelvar::db
