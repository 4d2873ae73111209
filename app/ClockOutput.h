#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clock/MontaDocumento.h"

namespace quelvar::app {

// The values of one document, by element name, in document order (UTF-8).
using Campos = std::vector<std::pair<std::string, std::string>>;

// Reads the named elements out of a tagged document.
Campos LeCampos(std::u16string_view documento, std::span<const clock::Elemento> elementos);

// "name: value" lines, or one JSON object.
void PrintFields(std::ostream& out, const Campos& campos, bool json);
// A table with a header line and columns as wide as their widest value, or a
// JSON array of objects. `colunas` gives the header when there are no rows.
void PrintTable(std::ostream& out, std::span<const clock::Elemento> colunas,
                const std::vector<Campos>& linhas, bool json);
// One item per line, or a JSON array of texts.
void PrintList(std::ostream& out, const std::vector<std::string>& itens, bool json);

}  // namespace quelvar::app
