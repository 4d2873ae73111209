#include "layers/IncludeLayers.h"

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace quelvar::layers {
namespace {

namespace fs = std::filesystem;

// What each layer of src/ may include besides itself. Arrows point inward:
// a layer never sees the ones that use it. Every folder of src/ is listed:
// a new one is a failure until its place among the layers is decided here.
const std::map<std::string, std::set<std::string>>& AllowedLayers() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"common", {}},
      {"ui", {"common"}},
      {"external", {"common"}},
      {"clock", {"external", "ui", "common"}},
      {"collect", {"clock", "external", "ui", "common"}},
      {"staff", {"collect", "clock", "external", "ui", "common"}},
      {"health", {"collect", "external", "ui", "common"}},
      {"host", {"staff", "health", "collect", "clock", "external", "ui", "common"}},
  };
  return allowed;
}

// Folders of tests/ that are no layer's suite and may use every layer. Any
// other folder of tests/ must be named after a layer.
const std::set<std::string>& UnlayeredTestFolders() {
  static const std::set<std::string> folders = {"e2e",  "windows", "support",  "layers",
                                                "fuzz", "tsql",    "packaging"};
  return folders;
}

// Platform headers whose types must stay inside one backend: the rest of the
// system sees that backend only through our own headers.
const std::map<std::string, std::string>& PrivateHeaders() {
  static const std::map<std::string, std::string> owners = {
      {"sql.h", "external/database/odbc"},
      {"sqlext.h", "external/database/odbc"},
      {"sqltypes.h", "external/database/odbc"},
      {"sqlite3.h", "external/database/sqlite"},
  };
  return owners;
}

std::string Slashed(const fs::path& path) {
  return path.generic_string();
}

// The folder below src/ or tests/ ("external/database/odbc"), or empty.
std::string Folder(const std::string& relative) {
  for (const char* top : {"src/", "tests/"}) {
    const std::string prefix = top;
    if (relative.rfind(prefix, 0) == 0) {
      const auto slash = relative.rfind('/');
      return slash > prefix.size() ? relative.substr(prefix.size(), slash - prefix.size()) : "";
    }
  }
  return "";
}

// The layer a file obeys: the first part of its folder below src/ or tests/
// when that names a layer.
std::optional<std::string> LayerOf(const std::string& relative) {
  const std::string folder = Folder(relative);
  const std::string first = folder.substr(0, folder.find('/'));
  if (AllowedLayers().count(first)) return first;
  return std::nullopt;
}

// The first part of a file's folder below src/ or tests/ when the table
// does not know it: such a folder has no rule yet.
std::optional<std::string> UnknownFolder(const std::string& relative) {
  const std::string folder = Folder(relative);
  const std::string first = folder.substr(0, folder.find('/'));
  if (first.empty() || AllowedLayers().count(first)) return std::nullopt;
  if (relative.rfind("tests/", 0) == 0 && UnlayeredTestFolders().count(first)) return std::nullopt;
  return relative.substr(0, relative.find('/') + 1) + first;
}

bool MayUse(const std::string& layer, const std::string& used) {
  return used == layer || AllowedLayers().at(layer).count(used) > 0;
}

bool Within(const std::string& folder, const std::string& owner) {
  return folder == owner || folder.rfind(owner + "/", 0) == 0;
}

struct Include {
  int line;
  std::string name;
  bool quoted;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, directive)) {
      includes.push_back({line, match[2].str(), match[1].str() == "\""});
    }
  }
  return includes;
}

// What a file reaches through its includes: the layers of the headers of
// ours it uses, and the platform headers.
struct Reach {
  std::set<std::string> layers;
  std::set<std::string> headers;
};

class Checker {
 public:
  explicit Checker(fs::path root) : root_(std::move(root)) {}

  std::vector<Violation> Run() {
    std::vector<Violation> violations;
    std::set<std::string> unknown;
    for (const char* top : {"src", "app", "tests"}) {
      if (!fs::exists(root_ / top)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(root_ / top)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
          const std::string relative = Slashed(fs::relative(entry.path(), root_));
          if (const auto folder = UnknownFolder(relative)) unknown.insert(*folder);
          CheckFile(relative, violations);
        }
      }
    }
    for (const auto& folder : unknown) violations.push_back({folder, 0, "", kNoLayer});
    return violations;
  }

 private:
  void CheckFile(const std::string& relative, std::vector<Violation>& violations) {
    const auto layer = LayerOf(relative);
    const std::string folder = Folder(relative);
    for (const Include& include : Parsed(relative)) {
      const auto target = Resolve(relative, include);
      Reach reached;
      Extend(reached, include, target);
      // What the included header may not reach either is reported where it
      // is included first, not again at every file that uses it.
      const auto target_layer = target ? LayerOf(*target) : std::nullopt;
      const std::string target_folder = target ? Folder(*target) : folder;
      if (layer) {
        for (const auto& name : reached.layers) {
          if (!MayUse(*layer, name) && (!target_layer || MayUse(*target_layer, name))) {
            violations.push_back({relative, include.line, include.name, name});
          }
        }
      }
      for (const auto& header : reached.headers) {
        const auto owner = PrivateHeaders().find(header);
        if (owner != PrivateHeaders().end() && !Within(folder, owner->second) &&
            (!target || Within(target_folder, owner->second))) {
          violations.push_back({relative, include.line, include.name, "<" + header + ">"});
        }
      }
    }
  }

  const std::vector<Include>& Parsed(const std::string& relative) {
    auto found = parsed_.find(relative);
    if (found == parsed_.end()) {
      found = parsed_.emplace(relative, IncludesOf(root_ / relative)).first;
    }
    return found->second;
  }

  // A header of ours: beside the including file (quoted form only), then
  // under src/, tests/ or app/.
  std::optional<std::string> Resolve(const std::string& from, const Include& include) {
    std::vector<fs::path> candidates;
    if (include.quoted) candidates.push_back(fs::path(from).parent_path() / include.name);
    for (const char* top : {"src", "tests", "app"})
      candidates.push_back(fs::path(top) / include.name);
    for (const auto& candidate : candidates) {
      if (fs::is_regular_file(root_ / candidate)) {
        return Slashed(fs::relative(fs::weakly_canonical(root_ / candidate), root_));
      }
    }
    return std::nullopt;
  }

  const Reach& ReachOf(const std::string& relative) {
    if (const auto done = reach_.find(relative); done != reach_.end()) return done->second;
    // Entered before its includes so that a cycle ends here.
    Reach& reach = reach_[relative];
    for (const Include& include : Parsed(relative))
      Extend(reach, include, Resolve(relative, include));
    return reach;
  }

  // Adds what one include leads to: a platform header, or a header of ours
  // with its layer and everything it reaches in turn.
  void Extend(Reach& reach, const Include& include, const std::optional<std::string>& target) {
    if (!target) {
      reach.headers.insert(include.name);
      return;
    }
    if (auto layer = LayerOf(*target)) reach.layers.insert(*layer);
    const Reach& further = ReachOf(*target);
    reach.layers.insert(further.layers.begin(), further.layers.end());
    reach.headers.insert(further.headers.begin(), further.headers.end());
  }

  fs::path root_;
  std::map<std::string, std::vector<Include>> parsed_;
  std::map<std::string, Reach> reach_;
};

}  // namespace

std::vector<Violation> CheckIncludes(const fs::path& root) {
  return Checker(root).Run();
}

std::string Describe(const Violation& violation) {
  if (violation.reached == kNoLayer) {
    return violation.file +
           ": folder missing from the layer table (tests/layers/IncludeLayers.cpp)";
  }
  return violation.file + ":" + std::to_string(violation.line) + ": #include \"" +
         violation.include + "\" reaches " + violation.reached;
}

}  // namespace quelvar::layers
