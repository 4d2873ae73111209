/*
 * Reads and writes template files: one UTF-8 record per line, with "-" meaning standard input or
 * output. Reading checks every non-blank line with ProblemaRegistroDigital and throws with the
 * line number. Writing goes to a ".partial" file that is renamed onto the target, so the target
 * changes only after the whole content has been written and closed.
 */
#include "TemplateFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "clock/RegistroDigital.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

void Escreve(std::ostream& out, const std::vector<std::u16string>& records) {
  for (const auto& record : records) out << Utf16ToUtf8(record) << '\n';
}

std::vector<std::u16string> Le(std::istream& in, const std::string& name) {
  std::vector<std::u16string> records;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    // A UTF-8 byte order mark is dropped only on the first line, where editors put it.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // The stream is binary, so a CRLF file leaves a trailing carriage return that must be removed
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped but still counted, so an error's line number matches the file.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::u16string record = Utf8ToUtf16(line);
    if (const std::string problem = clock::ProblemaRegistroDigital(record); !problem.empty()) {
      throw std::runtime_error(name + ", linha " + std::to_string(number) + ": " + problem);
    }
    records.push_back(std::move(record));
  }
  // bad() tells a read error apart from the normal end-of-file failure that ends the loop.
  if (in.bad()) throw std::runtime_error(name + ": não pôde ser lido");
  return records;
}

}  // namespace

void WriteTemplateFile(const std::string& name, const std::vector<std::u16string>& records) {
  if (name == "-") {
    Escreve(std::cout, records);
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("a saída padrão não pôde ser escrita");
    return;
  }
  const std::filesystem::path destino(name);
  std::filesystem::path provisorio = destino;
  provisorio += ".partial";
  {
    std::ofstream out(provisorio, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(name + ": não pôde ser escrito");
    Escreve(out, records);
    // Closing flushes the buffer, and a write error can first appear then, so the stream is
    // checked only after close.
    out.close();
    if (!out) {
      std::error_code ignorado;
      std::filesystem::remove(provisorio, ignorado);
      throw std::runtime_error(name + ": não pôde ser escrito");
    }
  }
  std::error_code erro;
  std::filesystem::rename(provisorio, destino, erro);
  if (erro) {
    std::error_code ignorado;
    std::filesystem::remove(provisorio, ignorado);
    throw std::runtime_error(name + ": não pôde ser escrito: " + erro.message());
  }
}

std::vector<std::u16string> ReadTemplateFile(const std::string& name) {
  if (name == "-") return Le(std::cin, "entrada padrão");
  std::ifstream in(std::filesystem::path(name), std::ios::binary);
  if (!in) throw std::runtime_error(name + ": não pôde ser lido");
  return Le(in, name);
}

}  // namespace quelvar::app
