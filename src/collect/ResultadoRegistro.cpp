/*
 * Turns record outcomes and NSRs into the texts the activity log shows, and builds the outcome for
 * a line that carries another NSR than the one asked for.
 */
#include "collect/ResultadoRegistro.h"

#include "common/Utf.h"

namespace quelvar::collect {

std::u16string NomeDestino(DestinoRegistro destino) {
  switch (destino) {
    case DestinoRegistro::Gravado:
      return u"gravado";
    case DestinoRegistro::JaGravado:
      return u"já gravado";
    case DestinoRegistro::Ignorado:
      return u"indisponível";
    case DestinoRegistro::Inexistente:
      return u"inexistente";
    case DestinoRegistro::Recusado:
      return u"recusado";
    case DestinoRegistro::NaoGravado:
      return u"não gravado";
    // SemResposta falls through to the shared return below, which also answers for any value
    // outside the enum.
    case DestinoRegistro::SemResposta:
      break;
  }
  return u"sem resposta";
}

std::u16string Nsr9(std::int32_t nsr) {
  std::u16string texto = ToU16(nsr);
  // Shorter numbers are padded on the left, so 42 gives "000000042"; a text of nine characters or
  // more is left as it is.
  if (texto.size() < 9) texto.insert(0, 9 - texto.size(), u'0');
  return texto;
}

ResultadoRegistro RecusaOutroNsr(std::int32_t nsr, std::u16string_view linha) {
  return {DestinoRegistro::Recusado, std::u16string(linha),
          u"Registro de outro NSR recusado: pedido " + Nsr9(nsr) + u", recebido " +
              std::u16string(linha.substr(0, 9))};
}

}  // namespace quelvar::collect
