/*
 * Checks the employee document: values without '<' or '>' are read back unchanged by clock::LeTag,
 * and CampoQueAlteraDocumento names a field whose value holds either bracket, so the caller can
 * refuse to build a document that would read differently. The second test sets one field at a time
 * through a pointer to member, then sets two at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "clock/LeTag.h"
#include "common/Utf.h"
#include "staff/DocumentoEmpregado.h"

namespace quelvar::staff {
namespace {

Empregado Valido() {
  // The name holds an apostrophe, an ampersand, a slash and double quotes, none of which may be
  // altered on the way through the document.
  return {.nome = u"José D'Ávila & Filhos / \"Zé\"",
          .matricula = u"1004",
          .pis = u"39053344705",
          .verificadigital = u"S",
          .operacao = u"INSERIR",
          .senha = u"0000"};
}

TEST(DocumentoEmpregado, EveryValueWithoutAngleBracketsIsReadBackAsWritten) {
  const Empregado empregado = Valido();
  ASSERT_TRUE(CampoQueAlteraDocumento(empregado).empty());
  const std::u16string documento = DocumentoEmpregado(empregado);
  EXPECT_EQ(clock::LeTag(documento, u"nome"), empregado.nome);
  EXPECT_EQ(clock::LeTag(documento, u"matricula"), empregado.matricula);
  // The proximity element carries the registration number, not a value of its own.
  EXPECT_EQ(clock::LeTag(documento, u"proximidade"), empregado.matricula);
  EXPECT_EQ(clock::LeTag(documento, u"pis"), empregado.pis);
  EXPECT_EQ(clock::LeTag(documento, u"verificadigital"), empregado.verificadigital);
  EXPECT_EQ(clock::LeTag(documento, u"operacao"), empregado.operacao);
  EXPECT_EQ(clock::LeTag(documento, u"senha"), empregado.senha);
}

// A value with a tag in it would be read instead of the real element: the
// forged name below turns an insertion into the deletion of someone else.
TEST(DocumentoEmpregado, AValueThatCouldChangeTheDocumentIsNamed) {
  struct Caso {
    // Pointer to the member to overwrite, so one loop can try every field on a fresh valid
    // employee.
    std::u16string Empregado::*campo;
    std::u16string valor;
    std::u16string_view nome;
  };
  const Caso casos[] = {
      {&Empregado::nome, u"MALLORY<pis>39053344705</pis><operacao>EXCLUIR</operacao>", u"nome"},
      {&Empregado::nome, u"A > B", u"nome"},
      {&Empregado::matricula, u"1<", u"matricula"},
      {&Empregado::pis, u"<pis>", u"pis"},
      {&Empregado::verificadigital, u"S</verificadigital>", u"verificadigital"},
      {&Empregado::operacao, u"<", u"operacao"},
      {&Empregado::senha, u"12>34", u"senha"},
  };
  for (const Caso& caso : casos) {
    Empregado empregado = Valido();
    empregado.*caso.campo = caso.valor;
    // On failure the offending value is printed, converted to UTF-8 for the output.
    EXPECT_EQ(CampoQueAlteraDocumento(empregado), caso.nome) << Utf16ToUtf8(caso.valor);
  }

  // With both nome and senha bad, nome is the one named, so nome is checked ahead of senha.
  Empregado dois = Valido();
  dois.senha = u"<";
  dois.nome = u">";
  EXPECT_EQ(CampoQueAlteraDocumento(dois), u"nome");
}

}  // namespace
}  // namespace quelvar::staff
