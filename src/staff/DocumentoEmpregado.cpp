#include "staff/DocumentoEmpregado.h"

#include <string_view>

namespace quelvar::staff {
namespace {

void Elemento(std::u16string& documento, std::u16string_view tag, std::u16string_view valor) {
  documento.append(u"<").append(tag).append(u">");
  documento.append(valor);
  documento.append(u"</").append(tag).append(u">");
}

}  // namespace

std::u16string DocumentoEmpregado(const Empregado& empregado) {
  std::u16string documento = u"<empregado>";
  Elemento(documento, u"nome", empregado.nome);
  Elemento(documento, u"matricula", empregado.matricula);
  Elemento(documento, u"proximidade", empregado.matricula);
  Elemento(documento, u"pis", empregado.pis);
  Elemento(documento, u"verificadigital", empregado.verificadigital);
  Elemento(documento, u"operacao", empregado.operacao);
  Elemento(documento, u"senha", empregado.senha);
  documento += u"</empregado>";
  return documento;
}

}  // namespace quelvar::staff
