#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextList.h"
#include "external/database/Connection.h"
#include "external/database/Value.h"

namespace quelvar::db {

class Query;

// A field of the current row. A null reads as the empty text or 0.
class Field {
 public:
  explicit Field(const Value* value) : value_(value) {}
  std::u16string AsString() const;
  // Text is converted like a Delphi StrToInt: optional sign, decimal digits;
  // anything else throws DatabaseError.
  std::int64_t AsInteger() const;
  bool IsNull() const;

 private:
  const Value* value_;
};

// The query component: statement text set line by line, named parameters
// written `:name` (case-insensitive) bound as text or integer, then either
// Open (rows) or ExecSQL (no result). Each statement commits on its own.
class Query {
 public:
  explicit Query(Connection& connection) : connection_(&connection) {}

  // The statement text; lines are joined with CR LF when the statement runs.
  TextList SQL;

  void Close();
  void ParamText(std::u16string_view name, std::u16string value);
  // Text that meets a varchar column (a key such as nsr, pis or idrep): sent
  // as varchar to servers that tell the two apart.
  void ParamVarchar(std::u16string_view name, std::u16string value);
  void ParamInteger(std::u16string_view name, std::int64_t value);

  // Runs the statement and keeps its rows; the cursor stands on the first.
  void Open();
  // Runs the statement without result.
  void ExecSQL();

  bool Active() const { return active_; }
  bool Eof() const;
  void Next();
  size_t RecordCount() const { return result_.rows.size(); }
  // Throws DatabaseError when the result has no such column.
  Field FieldByName(std::u16string_view name) const;

  // The statement text as it runs: the lines joined by CR LF.
  std::u16string StatementText() const;

 private:
  void Param(std::u16string_view name, Value value);
  void Run(bool want_rows);

  Connection* connection_;
  std::vector<std::pair<std::u16string, Value>> params_;
  ResultSet result_;
  size_t row_ = 0;
  bool active_ = false;
};

}  // namespace quelvar::db
