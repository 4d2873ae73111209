#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"
#include "support/TempDir.h"

namespace quelvar::db::testing {

// How to reach a SQLite database file through one backend. The behaviour
// suite runs once per maker; a backend adds its instance in a file of its own:
//
//   INSTANTIATE_TEST_SUITE_P(odbc, DatabaseBehaviour,
//                            ::testing::Values(BackendMaker{"odbc", settings, unavailable}),
//                            BackendName);
struct BackendMaker {
  std::string name;
  // Settings that open `file` as the application database. An empty path
  // must give the backend's "no database configured" settings.
  std::function<ConnectionSettings(const std::filesystem::path& file)> settings;
  // Empty when the backend can run here, else why not (the suite skips).
  std::function<std::string()> unavailable = [] { return std::string(); };
  // What the message of a connection that cannot open holds, for a missing
  // file and for no database at all: SQLite's own words, unless a driver in
  // between words it otherwise.
  std::string missing_file_message = "unable to open";
  std::string unconfigured_message = "unable to open";
  // What stands before the driver's own words in the activity log.
  std::string driver_lead_in = "Erro do SQLite: ";
};

// The message of the DatabaseError that `run` throws, or "<no error>".
inline std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const DatabaseError& error) {
    return error.what();
  }
  return "<no error>";
}

// A clock id as the application stores it.
inline const std::u16string kClock = u"00014003750012345";

// "yyyy-mm-dd hh:nn:ss.zzz", and within a minute of the local time now.
inline void ExpectLocalNow(const std::u16string& stamp) {
  const std::string text = Utf16ToUtf8(stamp);
  ASSERT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")))
      << text;
  std::tm parts{};
  ASSERT_EQ(std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon,
                        &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec),
            6);
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_isdst = -1;
  const double seconds = std::difftime(std::time(nullptr), std::mktime(&parts));
  EXPECT_LT(std::abs(seconds), 60.0) << text << " is not the local time";
}

inline void PrintTo(const BackendMaker& maker, std::ostream* out) {
  *out << maker.name;
}

inline std::string BackendName(const ::testing::TestParamInfo<BackendMaker>& info) {
  return info.param.name;
}

// A fresh folder with an empty application database `aplicacao.db` and an
// empty AFD database `halvoret_afd.db` beside it (an empty file is a valid
// SQLite database), and a connection on the application database.
class DatabaseBehaviour : public ::testing::TestWithParam<BackendMaker> {
 protected:
  static constexpr const char16_t* kAfd = u"halvoret_afd";

  void SetUp() override {
    if (const std::string why = GetParam().unavailable(); !why.empty()) GTEST_SKIP() << why;
    CreateFile(AppFile());
    CreateFile(AfdFile());
    connection_.Settings = GetParam().settings(AppFile());
    connection_.Connect();
  }

  std::filesystem::path AppFile() const { return folder_.Path() / "aplicacao.db"; }
  std::filesystem::path AfdFile() const { return folder_.Path() / "halvoret_afd.db"; }

  static void CreateFile(const std::filesystem::path& file) { std::ofstream{file}; }

  // A query on the suite's connection with the given lines.
  std::unique_ptr<Query> NewQuery(std::initializer_list<std::u16string> lines) {
    auto query = std::make_unique<Query>(connection_);
    for (const auto& line : lines) query->SQL.Add(line);
    return query;
  }

  // The same for lines a statement builder returns.
  std::unique_ptr<Query> NewQuery(const std::vector<std::u16string>& lines) {
    auto query = std::make_unique<Query>(connection_);
    for (const auto& line : lines) query->SQL.Add(line);
    return query;
  }

  void Exec(std::initializer_list<std::u16string> lines) { NewQuery(lines)->ExecSQL(); }

  // Field `column` of the only row of a query, as text.
  std::u16string Single(std::initializer_list<std::u16string> lines, std::u16string_view column) {
    auto query = NewQuery(lines);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 1u);
    return query->FieldByName(column).AsString();
  }

  quelvar::testing::TempDir folder_;
  Connection connection_;
};

}  // namespace quelvar::db::testing
