#pragma once

#include <stdexcept>
#include <string>

namespace quelvar::db {

// The one exception type of the database layer. what() is the driver's message
// in UTF-8 (with the SQLSTATE in front for ODBC), ready for the activity log.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quelvar::db
