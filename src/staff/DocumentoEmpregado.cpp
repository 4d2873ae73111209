/*
 * Builds the tagged one-line document an employee is sent in, and finds values that would alter
 * its structure.
 */
#include "staff/DocumentoEmpregado.h"

#include <string_view>
#include <utility>

namespace quelvar::staff {
namespace {

void Elemento(std::u16string& documento, std::u16string_view tag, std::u16string_view valor) {
  // Writes <tag>value</tag> with the value as is; an empty value gives an empty element such as
  // <pis></pis>.
  documento.append(u"<").append(tag).append(u">");
  documento.append(valor);
  documento.append(u"</").append(tag).append(u">");
}

bool AlteraDocumento(std::u16string_view valor) {
  return valor.find_first_of(u"<>") != std::u16string_view::npos;
}

}  // namespace

std::u16string_view CampoQueAlteraDocumento(const Empregado& empregado) {
  const std::pair<std::u16string_view, const std::u16string*> campos[] = {
      {u"nome", &empregado.nome},         {u"matricula", &empregado.matricula},
      {u"pis", &empregado.pis},           {u"verificadigital", &empregado.verificadigital},
      {u"operacao", &empregado.operacao}, {u"senha", &empregado.senha},
  };
  for (const auto& [campo, valor] : campos) {
    // The fields are checked in this order, so if a name and a password both hold '<', "nome" is
    // reported.
    if (AlteraDocumento(*valor)) return campo;
  }
  return {};
}

std::u16string DocumentoEmpregado(const Empregado& empregado) {
  std::u16string documento = u"<empregado>";
  Elemento(documento, u"nome", empregado.nome);
  Elemento(documento, u"matricula", empregado.matricula);
  // The proximity card carries the badge number, so CampoQueAlteraDocumento needs no separate
  // check for it.
  Elemento(documento, u"proximidade", empregado.matricula);
  Elemento(documento, u"pis", empregado.pis);
  Elemento(documento, u"verificadigital", empregado.verificadigital);
  Elemento(documento, u"operacao", empregado.operacao);
  Elemento(documento, u"senha", empregado.senha);
  documento += u"</empregado>";
  return documento;
}

}  // namespace quelvar::staff
