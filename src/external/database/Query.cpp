/*
 * Runs statements for the query object. Run joins the SQL lines, turns `:name` markers into
 * positional ones, and binds each marker to the stored value of that name, matched without regard
 * to ASCII case. Open keeps the rows with the cursor on row 0, while ExecSQL drops them. Eof, Next
 * and FieldByName walk the kept rows, and Field reads one cell.
 */
#include "external/database/Query.h"

#include <limits>

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/database/DatabaseError.h"
#include "external/database/NamedParameters.h"

namespace quelvar::db {
namespace {

// Parameter and column names compare as the server compares identifiers.
bool SameName(std::u16string_view a, std::u16string_view b) {
  return EqualsIgnoringAsciiCase(a, b);
}

}  // namespace

std::u16string Field::AsString() const {
  // Text comes back as it is and an integer as its decimal text; any other value, null included,
  // gives the empty text.
  if (const auto* text = std::get_if<std::u16string>(value_)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(value_)) return ToU16(*number);
  return {};
}

std::int64_t Field::AsInteger() const {
  if (const auto* number = std::get_if<std::int64_t>(value_)) return *number;
  const auto* text = std::get_if<std::u16string>(value_);
  if (!text) return 0;
  // Surrounding blanks are tolerated, as drivers pad fixed-width columns.
  std::u16string_view digits = *text;
  while (!digits.empty() && digits.front() == u' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == u' ') digits.remove_suffix(1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == u'-' || digits.front() == u'+')) {
    negative = digits.front() == u'-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) {
    throw DatabaseError("'" + Utf16ToUtf8(*text) + "' não é um valor inteiro válido");
  }
  // Accumulated as a negative number, whose range reaches the smallest integer.
  std::int64_t value = 0;
  const std::int64_t low = std::numeric_limits<std::int64_t>::min();
  for (char16_t c : digits) {
    const int digit = c - u'0';
    // The bound keeps value * 10 - digit at or above the smallest integer, since C++ division
    // truncates toward zero and so rounds the negative quotient up. Example: "12" runs 0, -1, -12
    // and returns 12. "9223372036854775808" reaches the smallest integer and is refused below,
    // because its positive cannot be held.
    if (c < u'0' || c > u'9' || value < (low + digit) / 10) {
      throw DatabaseError("'" + Utf16ToUtf8(*text) + "' não é um valor inteiro válido");
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == low)
    throw DatabaseError("'" + Utf16ToUtf8(*text) + "' não é um valor inteiro válido");
  return -value;
}

bool Field::IsNull() const {
  return std::holds_alternative<std::monostate>(*value_);
}

void Query::Close() {
  result_ = {};
  row_ = 0;
  active_ = false;
}

// A name that is set again keeps its first spelling and takes the new value, so each name has
// exactly one entry.
void Query::Param(std::u16string_view name, Value value) {
  for (auto& [known, stored] : params_) {
    if (SameName(known, name)) {
      stored = std::move(value);
      return;
    }
  }
  params_.emplace_back(std::u16string(name), std::move(value));
}

void Query::ParamText(std::u16string_view name, std::u16string value) {
  Param(name, std::move(value));
}

void Query::ParamVarchar(std::u16string_view name, std::u16string value) {
  Param(name, VarcharText{std::move(value)});
}

void Query::ParamInteger(std::u16string_view name, std::int64_t value) {
  Param(name, value);
}

std::u16string Query::StatementText() const {
  std::u16string text;
  for (size_t i = 0; i < SQL.Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += SQL[i];
  }
  return text;
}

void Query::Run(bool want_rows) {
  // Closing first means that a statement which throws leaves no rows of an earlier run behind, and
  // Active stays false.
  Close();
  PositionalStatement statement = ToPositional(StatementText());
  std::vector<Value> values;
  values.reserve(statement.names.size());
  // There is one value per marker, in marker order, so a name used twice is bound twice.
  for (const auto& name : statement.names) {
    Value value;  // a parameter nobody set is bound as null
    for (const auto& [known, stored] : params_) {
      if (SameName(known, name)) {
        value = stored;
        break;
      }
    }
    values.push_back(std::move(value));
  }
  ResultSet result = connection_->Current().Execute(statement.sql, values);
  if (want_rows) {
    result_ = std::move(result);
    active_ = true;
  }
}

void Query::Open() {
  Run(true);
}

void Query::ExecSQL() {
  Run(false);
}

bool Query::Eof() const {
  return row_ >= result_.rows.size();
}

void Query::Next() {
  if (!Eof()) ++row_;
}

Field Query::FieldByName(std::u16string_view name) const {
  for (size_t i = 0; i < result_.columns.size(); ++i) {
    if (SameName(result_.columns[i], name)) {
      // The column is looked up before the cursor is checked, so an unknown name throws even past
      // the last row, where a known one reads as null. The returned Field points into result_, so
      // it must not be kept past the next Close, Open or ExecSQL.
      if (Eof()) {
        static const Value kNull;
        return Field(&kNull);
      }
      return Field(&result_.rows[row_][i]);
    }
  }
  throw DatabaseError("Campo '" + Utf16ToUtf8(name) + "' não encontrado");
}

}  // namespace quelvar::db
