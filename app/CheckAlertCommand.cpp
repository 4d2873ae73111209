/*
 * Finds the program a configured alert command line would start, the way sh or cmd.exe would look
 * it up, and turns the outcome into one CheckItem. CheckAlertCommand takes the first word through
 * FirstWord. It lets shell builtins and words built from variables pass unchecked, and tests a
 * name containing a folder separator as it stands. Any other name is looked up by walking
 * PathFolders with Find, which tries each name from Candidates and accepts the first one Runnable
 * approves. The platform switches pick the separator, the builtin list, the word rules and the
 * executable test.
 */
#include "CheckAlertCommand.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "common/AsciiCase.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

using Result = CheckItem::Result;
namespace fs = std::filesystem;

#ifdef _WIN32
// The separator between entries of the PATH variable, read in PathFolders.
constexpr char16_t kPathSeparator = u';';
// Commands of cmd.exe itself: no program file is looked for.
const std::u16string_view kShellCommands[] = {
    u"assoc", u"break", u"call", u"cd",    u"chdir",  u"cls",   u"color", u"copy",
    u"date",  u"del",   u"dir",  u"echo",  u"erase",  u"exit",  u"for",   u"ftype",
    u"goto",  u"if",    u"md",   u"mkdir", u"move",   u"path",  u"pause", u"popd",
    u"pushd", u"rd",    u"rem",  u"ren",   u"rename", u"rmdir", u"set",   u"start",
    u"time",  u"title", u"type", u"ver",   u"vol"};
#else
constexpr char16_t kPathSeparator = u':';
// Commands and words of /bin/sh itself: no program file is looked for.
const std::u16string_view kShellCommands[] = {
    u"!",      u".",     u":",    u"[",     u"alias",  u"case",  u"cd",     u"command",
    u"echo",   u"eval",  u"exec", u"exit",  u"export", u"false", u"for",    u"if",
    u"printf", u"read",  u"set",  u"test",  u"trap",   u"true",  u"ulimit", u"umask",
    u"unset",  u"until", u"wait", u"while", u"{",      u"("};
#endif

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// Characters that end an unquoted program word; sh also stops at ';', which is not treated as a
// word end on Windows.
bool EndsWord(char16_t c) {
#ifdef _WIN32
  return IsBlank(c) || c == u'&' || c == u'|' || c == u'<' || c == u'>';
#else
  return IsBlank(c) || c == u';' || c == u'&' || c == u'|' || c == u'<' || c == u'>';
#endif
}

// The first word of a command line with its quotes removed, after the
// variable assignments sh allows before it ("LANG=C mail ...").
std::u16string FirstWord(std::u16string_view line) {
  // Each turn reads one word. On sh a leading assignment is dropped and the loop reads the next
  // word, so "LANG=C LC_ALL=C mail -s x" yields "mail" after two skipped turns. A line made only
  // of assignments ends with an empty word.
  for (;;) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    std::u16string word;
    size_t i = 0;
    for (; i < line.size() && !EndsWord(line[i]); ++i) {
      const char16_t c = line[i];
#ifndef _WIN32
      // Single quotes keep everything up to the next one literally, so "'/opt/my mail' -s" gives
      // "/opt/my mail". An unclosed quote takes the rest of the line, because i becomes the last
      // index and the loop's ++i ends it.
      if (c == u'\'') {
        const size_t close = line.find(u'\'', i + 1);
        word += line.substr(i + 1, close == line.npos ? line.npos : close - i - 1);
        i = close == line.npos ? line.size() - 1 : close;
        continue;
      }
      if (c == u'\\' && i + 1 < line.size()) {
        word += line[++i];
        continue;
      }
#endif
      // Double quotes are stripped on both platforms; backslashes inside them are kept as written.
      if (c == u'"') {
        const size_t close = line.find(u'"', i + 1);
        word += line.substr(i + 1, close == line.npos ? line.npos : close - i - 1);
        i = close == line.npos ? line.size() - 1 : close;
        continue;
      }
      word += c;
    }
#ifndef _WIN32
    // Only NAME=... counts as an assignment, with a name of letters, digits and '_' that does not
    // start with a digit; "2X=1" or "a-b=1" is returned as the program word itself.
    const size_t equals = word.find(u'=');
    const bool assignment = equals != word.npos && equals > 0 &&
                            std::all_of(word.begin(), word.begin() + equals, [](char16_t c) {
                              return c == u'_' || (c >= u'0' && c <= u'9') ||
                                     (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
                            });
    if (assignment && !(word[0] >= u'0' && word[0] <= u'9')) {
      // i stopped at the first separator after the assignment, so the next turn starts right after
      // it.
      line.remove_prefix(i);
      continue;
    }
#endif
    return word;
  }
}

// On Windows any regular file counts; elsewhere the file must also pass access(X_OK) for this
// process.
bool Runnable(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
#ifdef _WIN32
  return true;
#else
  return ::access(file.c_str(), X_OK) == 0;
#endif
}

// The candidates for a name: itself, and on Windows with each extension of
// PATHEXT when it has none.
std::vector<fs::path> Candidates(const fs::path& name) {
  // The bare name comes first, so an exact match is preferred over the PATHEXT forms.
  std::vector<fs::path> candidates{name};
#ifdef _WIN32
  if (!name.has_extension()) {
    const char* pathext = std::getenv("PATHEXT");
    // Without PATHEXT the usual cmd.exe list is assumed. For "mail" and ".COM;.EXE" the candidates
    // are mail, mail.COM and mail.EXE; empty entries between ';' are skipped.
    std::u16string extensions = U16(pathext ? pathext : ".COM;.EXE;.BAT;.CMD");
    size_t start = 0;
    // start <= size lets the entry after the last ';' be read; once find returns npos, end becomes
    // size and start passes it, ending the loop.
    while (start <= extensions.size()) {
      const size_t end = std::min(extensions.find(u';', start), extensions.size());
      if (end > start) {
        fs::path with = name;
        with += extensions.substr(start, end - start);
        candidates.push_back(with);
      }
      start = end + 1;
    }
  }
#endif
  return candidates;
}

// Folders are tried in order and, inside each folder, candidates in order: the first runnable file
// wins, as in a shell lookup.
std::optional<fs::path> Find(const fs::path& name, const std::vector<fs::path>& folders) {
  for (const auto& folder : folders) {
    for (const auto& candidate : Candidates(folder / name)) {
      if (Runnable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

std::vector<fs::path> PathFolders() {
  std::vector<fs::path> folders;
#ifdef _WIN32
  folders.push_back(fs::current_path());  // cmd.exe looks there first
#endif
  const char* path = std::getenv("PATH");
  // An unset PATH reads as empty, which the loop below turns into the single folder ".".
  const std::u16string text = U16(path ? path : "");
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(kPathSeparator, start), text.size());
    // An empty entry is the current folder, for sh.
    folders.emplace_back(end > start ? text.substr(start, end - start) : u".");
    start = end + 1;
  }
  return folders;
}

}  // namespace

CheckItem CheckAlertCommand(std::u16string_view command) {
  const std::u16string label = u"comandoalerta";
  // An empty setting is information, not a problem: the run then sends no alert.
  if (command.empty()) return {label, Result::kInfo, u"vazio: nenhum alerta é enviado"};
  const std::u16string program = FirstWord(command);
  // $, backquote and % mark a name the shell expands at run time, which cannot be known here. An
  // empty word, as from a line of assignments only, is also left unchecked.
  if (program.empty() || program.find_first_of(u"$`%") != program.npos) {
    return {label, Result::kOk, u"programa não verificado (dado por variável)"};
  }
  // Builtins match regardless of A-Z case on Windows, as cmd.exe does, and exactly on sh.
  const bool own =
      std::any_of(std::begin(kShellCommands), std::end(kShellCommands), [&](std::u16string_view c) {
#ifdef _WIN32
        return EqualsIgnoringAsciiCase(c, program);
#else
                                 return c == program;
#endif
      });
  if (own) return {label, Result::kOk, program + u", comando do próprio shell"};

  // Neither shell looks up a name with '/' or '\' in PATH: it is tested as a path, relative to the
  // current folder when not absolute.
  const bool has_folder = program.find_first_of(u"/\\") != program.npos;
  if (has_folder) {
    const fs::path file(program);
    // An empty folder joined with the file leaves the file itself, so Find tests only it and, on
    // Windows, its PATHEXT forms.
    if (const auto found = Find(file, {fs::path()})) {
      return {label, Result::kOk, u"programa " + found->u16string()};
    }
    std::error_code error;
    // exists tells a wrong path apart from a file that is there but failed Runnable.
    const std::u16string why =
        fs::exists(file, error) ? u" não é um arquivo executável (falta a permissão de execução?)"
                                : u" não existe";
    return {label, Result::kWarning,
            program + why + u": todo alerta falhará. Corrija o caminho do programa"};
  }
  if (const auto found = Find(fs::path(program), PathFolders())) {
    return {label, Result::kOk, u"programa " + found->u16string()};
  }
  return {label, Result::kWarning,
          u"programa \"" + program +
              u"\" não encontrado no PATH: todo alerta falhará. Instale-o ou escreva o caminho "
              u"completo (o serviço pode ter outro PATH que este terminal)"};
}

}  // namespace quelvar::app
