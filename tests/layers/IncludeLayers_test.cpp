#include "layers/IncludeLayers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "support/Workspace.h"

namespace quelvar::layers {
namespace {

using Found = std::set<std::pair<std::string, std::string>>;  // file, what it reached

void Write(const std::filesystem::path& root, const std::string& file, const std::string& text) {
  const auto path = root / file;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void WriteTree(const std::filesystem::path& root,
               std::initializer_list<std::pair<const char*, const char*>> files) {
  for (const auto& [file, text] : files) Write(root, file, text);
}

Found Check(const std::filesystem::path& root) {
  Found found;
  for (const auto& violation : CheckIncludes(root)) {
    found.emplace(violation.file, violation.reached);
  }
  return found;
}

std::string Listed(const std::vector<Violation>& violations) {
  std::string text;
  for (const auto& violation : violations) text += Describe(violation) + "\n";
  return text;
}

// A small tree with one example of each way a layer can be broken and of
// each way it is legitimately used.
TEST(IncludeLayers, FindsEveryUpwardIncludeAndNothingElse) {
  testing::TempDir dir;
  const auto& root = dir.Path();
  Write(root, "src/common/Text.h", "#pragma once\n#include <string>\n");
  Write(root, "src/ui/Lines.h", "#include \"common/Text.h\"\n");
  // A database header that needs the window layer: the upward include.
  Write(root, "src/external/database/Query.h", "#include \"ui/Lines.h\"\n");
  // Using it from above is fine; only the header itself is at fault.
  Write(root, "src/clock/Window.h", "#include \"external/database/Query.h\"\n");
  // Two steps: the SDK header is at fault through a header of its own layer.
  Write(root, "src/external/sdk/Inner.h", "#include \"clock/Window.h\"\n");
  Write(root, "src/external/sdk/Outer.h", "#include \"external/sdk/Inner.h\"\n");
  // Windows-only includes count as well.
  Write(root, "src/collect/Run.cpp", "#ifdef _WIN32\n#include \"host/Main.h\"\n#endif\n");
  Write(root, "src/host/Main.h", "#include \"staff/Staff.h\"\n");
  Write(root, "src/staff/Staff.h", "#include \"collect/Run.h\"\n");
  Write(root, "src/collect/Run.h", "");
  // A test obeys its folder's rule, also through a shared helper and a
  // header beside it.
  Write(root, "tests/support/Fake.h", "#include \"clock/Window.h\"\n");
  Write(root, "tests/ui/Lines_test.cpp", "#include \"Local.h\"\n");
  Write(root, "tests/ui/Local.h", "#include \"support/Fake.h\"\n");
  Write(root, "tests/clock/Window_test.cpp", "#include \"support/Fake.h\"\n");
  Write(root, "tests/e2e/Everything_test.cpp", "#include \"host/Main.h\"\n");
  // A backend's C header stays in its folder.
  Write(root, "src/external/database/odbc/Api.h", "#include <sql.h>\n");
  Write(root, "src/external/database/odbc/Drivers.h",
        "#include \"external/database/odbc/Api.h\"\n");
  Write(root, "src/external/database/odbc/Session.cpp",
        "#include \"external/database/odbc/Drivers.h\"\n");
  Write(root, "app/Check.cpp", "#include \"external/database/odbc/Drivers.h\"\n");
  Write(root, "app/main.cpp", "#include \"host/Main.h\"\n#include <sqlite3.h>\n");

  // Each fault is named once, where it is written, not at every file that
  // includes the faulty header.
  EXPECT_EQ(Check(root), (Found{
                             {"src/external/database/Query.h", "ui"},
                             {"src/external/sdk/Inner.h", "clock"},
                             {"src/external/sdk/Inner.h", "ui"},
                             {"src/collect/Run.cpp", "host"},
                             {"src/collect/Run.cpp", "staff"},
                             {"tests/ui/Local.h", "clock"},
                             {"tests/ui/Local.h", "external"},
                             {"app/Check.cpp", "<sql.h>"},
                             {"app/main.cpp", "<sqlite3.h>"},
                         }));
}

TEST(IncludeLayers, NamesTheLineOfTheInclude) {
  testing::TempDir dir;
  Write(dir.Path(), "src/ui/Window.h",
        "#pragma once\n\n#include <string>\n#include \"host/Main.h\"\n");
  Write(dir.Path(), "src/host/Main.h", "");

  const auto violations = CheckIncludes(dir.Path());
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(Describe(violations[0]), "src/ui/Window.h:4: #include \"host/Main.h\" reaches host");
}

// Health sits beside the pass, below the running instance: it reads what a
// collection left, and the host wires it in, never the other way round.
TEST(IncludeLayers, HealthMayNotReachTheHost) {
  testing::TempDir dir;
  WriteTree(dir.Path(), {
                            {"src/host/pass/Passagem.h", "#include \"health/Saude.h\"\n"},
                            {"src/health/Saude.h", "#include \"collect/Coleta.h\"\n"},
                            {"src/collect/Coleta.h", ""},
                            {"src/health/Alerta.cpp",
                             "#include \"health/Saude.h\"\n#include \"host/pass/Passagem.h\"\n"},
                            {"src/health/Pagina.cpp", "#include \"staff/Envio.h\"\n"},
                            {"src/staff/Envio.h", ""},
                        });
  EXPECT_EQ(Check(dir.Path()),
            (Found{{"src/health/Alerta.cpp", "host"}, {"src/health/Pagina.cpp", "staff"}}));
}

// A folder the table does not know obeys no rule, so it fails the check
// until it is given one, even when its includes look harmless. Suites that
// are no layer's may use everything, and a layer's suite obeys its layer.
TEST(IncludeLayers, AFolderMissingFromTheTableFails) {
  testing::TempDir dir;
  WriteTree(dir.Path(), {
                            {"src/common/Text.h", ""},
                            {"src/report/Sheet.h", "#include \"common/Text.h\"\n"},
                            {"src/report/Sheet.cpp", "#include \"report/Sheet.h\"\n"},
                            {"tests/report/Sheet_test.cpp", "#include \"report/Sheet.h\"\n"},
                            {"tests/e2e/Run_test.cpp", "#include \"report/Sheet.h\"\n"},
                            {"tests/common/Text_test.cpp", "#include \"common/Text.h\"\n"},
                        });
  const auto violations = CheckIncludes(dir.Path());
  EXPECT_EQ(Check(dir.Path()), (Found{{"src/report", kNoLayer}, {"tests/report", kNoLayer}}))
      << Listed(violations);
  ASSERT_FALSE(violations.empty());
  EXPECT_EQ(Describe(violations[0]),
            "src/report: folder missing from the layer table (tests/layers/IncludeLayers.cpp)");
}

TEST(IncludeLayers, TheProjectKeepsItsLayers) {
  const auto violations = CheckIncludes(testing::SourceDir());
  EXPECT_TRUE(violations.empty()) << Listed(violations);
}

}  // namespace
}  // namespace quelvar::layers
