/*
 * Derives a clock's lock name from its id and takes that lock on the turn's connection, recording
 * in the turn why no lock came back.
 */
#include "collect/TravaRelogio.h"

#include <exception>

#include "common/Utf.h"

namespace quelvar::collect {

std::u16string NomeTrava(std::u16string_view idrep) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string nome = u"quelvar_rep_";
  for (const char16_t c : idrep) {
    const bool simples =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (simples) {
      nome += c;
      continue;
    }
    nome += u'_';
    // Each other UTF-16 unit becomes four hex digits, highest first: a blank (0x20) gives "_0020",
    // an underscore "_005F".
    for (int deslocamento = 12; deslocamento >= 0; deslocamento -= 4) {
      nome += kHex[(c >> deslocamento) & 0xF];
    }
  }
  return nome;
}

std::unique_ptr<db::Lock> ReservaRelogio(TurnoRelogio& turno, bool outra_instancia_falha) {
  const std::u16string& idrep = turno.Row().idrep;
  std::unique_ptr<db::Lock> trava;
  try {
    // A throw here is the turn's failure; a null lock with no throw means someone else holds it.
    trava = turno.ConexaoBD().TryLock(turno.BancoAFD(), NomeTrava(idrep));
  } catch (const std::exception& e) {
    turno.RegistraFalha(u"Falha ao reservar o relógio " + idrep + u": " + MessageOf(e));
    return nullptr;
  }
  if (!trava) {
    const std::u16string linha = u"Relógio em atendimento por outra instância: " + idrep;
    if (outra_instancia_falha) {
      turno.RegistraFalha(linha);
    } else {
      turno.Gravalog(linha);
    }
  }
  return trava;
}

}  // namespace quelvar::collect
