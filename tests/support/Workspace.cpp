/*
 * Prepares test workspaces by running the repository's make-workspace.sh through bash and by
 * appending settings to SISTEMA.INI. The script's path comes from SourceDir, which throws when
 * QUELVAR_SOURCE_DIR is unset or empty.
 */
#include "support/Workspace.h"
#include <fstream>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quelvar::testing {
namespace {

// Each embedded quote becomes '\'' (close, escaped quote, reopen), so the path it's becomes
// 'it'\''s' and the shell reads it as one word.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("QUELVAR_SOURCE_DIR");
  if (!dir || !*dir) throw std::runtime_error("QUELVAR_SOURCE_DIR is not set");
  return dir;
}

void MakeWorkspace(const std::filesystem::path& dir, const std::filesystem::path& fleet) {
  std::string command =
      "bash " + Quoted(SourceDir() / "scripts" / "make-workspace.sh") + " " + Quoted(dir);
  if (!fleet.empty()) command += " " + Quoted(fleet);
  command += " > /dev/null";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("make-workspace.sh failed: " + command);
  }
}

void AddSetting(const std::filesystem::path& dir, const std::string& line) {
  std::ofstream ini(dir / "SISTEMA.INI", std::ios::binary | std::ios::app);
  ini << line << "\r\n";
  if (!ini) throw std::runtime_error("cannot append to " + (dir / "SISTEMA.INI").string());
}

}  // namespace quelvar::testing
