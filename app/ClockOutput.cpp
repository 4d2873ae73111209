/*
 * Turns the tagged documents a clock returns into UTF-8 name/value pairs and prints them as plain
 * lines, an aligned table or a list, or as JSON indented by two spaces. LeCampos pulls each
 * requested element out of a document through clock::LeTag. PrintFields and PrintTable build their
 * JSON through Objeto, whose ordered_json keeps the order of `elementos`. The text table pads its
 * columns by Largura's character count.
 */
#include "ClockOutput.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "clock/LeTag.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

// Terminal columns taken by a UTF-8 text, counted as characters: enough for
// the Latin names and values the clocks hold.
size_t Largura(std::string_view texto) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "José" (5 bytes) gives
  // 4.
  return static_cast<size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// ordered_json keeps keys in insertion order. A repeated name overwrites the earlier value in its
// first position.
nlohmann::ordered_json Objeto(const Campos& campos) {
  nlohmann::ordered_json objeto = nlohmann::ordered_json::object();
  for (const auto& [nome, valor] : campos) objeto[nome] = valor;
  return objeto;
}

}  // namespace

Campos LeCampos(std::u16string_view documento, std::span<const clock::Elemento> elementos) {
  Campos campos;
  for (const auto& elemento : elementos) {
    // One pair for each requested element, in the order of `elementos`, which is also the column
    // order PrintTable relies on.
    campos.emplace_back(Utf16ToUtf8(elemento.tag),
                        Utf16ToUtf8(clock::LeTag(documento, elemento.tag)));
  }
  return campos;
}

void PrintFields(std::ostream& out, const Campos& campos, bool json) {
  if (json) {
    out << Objeto(campos).dump(2) << '\n';
    return;
  }
  // An empty value prints "name:" with no trailing space.
  for (const auto& [nome, valor] : campos)
    out << nome << (valor.empty() ? ":" : ": ") << valor << '\n';
}

void PrintTable(std::ostream& out, std::span<const clock::Elemento> colunas,
                const std::vector<Campos>& linhas, bool json) {
  if (json) {
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (const auto& linha : linhas) lista.push_back(Objeto(linha));
    out << lista.dump(2) << '\n';
    return;
  }
  // Each column starts as wide as its header, then widens to its widest value. Row values past the
  // column count do not change any width.
  std::vector<std::string> cabecalho;
  std::vector<size_t> larguras;
  for (const auto& coluna : colunas) {
    cabecalho.push_back(Utf16ToUtf8(coluna.tag));
    larguras.push_back(Largura(cabecalho.back()));
  }
  for (const auto& linha : linhas) {
    for (size_t i = 0; i < linha.size() && i < larguras.size(); ++i) {
      larguras[i] = std::max(larguras[i], Largura(linha[i].second));
    }
  }
  const auto escreve = [&](const std::vector<std::string>& valores) {
    std::string texto;
    for (size_t i = 0; i < valores.size(); ++i) {
      texto += valores[i];
      // Every column but the last is padded to its width plus two spaces, so the last leaves no
      // trailing blanks. For example, with width 6, "abc" gets 5 spaces.
      if (i + 1 < valores.size()) texto.append(larguras[i] - Largura(valores[i]) + 2, ' ');
    }
    out << texto << '\n';
  };
  escreve(cabecalho);
  for (const auto& linha : linhas) {
    std::vector<std::string> valores;
    // Values are placed by position, not by name. They line up because each row comes from
    // LeCampos over the same elements as `colunas`.
    for (const auto& campo : linha) valores.push_back(campo.second);
    escreve(valores);
  }
}

void PrintList(std::ostream& out, const std::vector<std::string>& itens, bool json) {
  if (json) {
    out << nlohmann::json(itens).dump(2) << '\n';
    return;
  }
  for (const auto& item : itens) out << item << '\n';
}

}  // namespace quelvar::app
