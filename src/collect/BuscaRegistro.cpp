/*
 * Fetches one NSR through the window and sorts the answer: no reply, no record, an empty line or
 * another NSR's line are noted on the turn via Anotado, while a line of this NSR goes to
 * ImportaAfd.
 */
#include "collect/BuscaRegistro.h"

#include <string>

#include "collect/ImportaAfd.h"

namespace quelvar::collect {
namespace {

ResultadoRegistro Anotado(TurnoRelogio& turno, ResultadoRegistro registro) {
  turno.Anota(registro);
  return registro;
}

}  // namespace

ResultadoRegistro BuscaEGrava(TurnoRelogio& turno, clock::TfQuelVar& janela, std::int32_t nsr) {
  const ClockRow& row = turno.Row();
  std::u16string linha;
  std::int32_t status = 0;
  if (!janela.BuscaNSR(row.ip, row.portaip, turno.vlCPF(), std::u16string(clock::kChaveMestres),
                       nsr, linha, status)) {
    return Anotado(turno, {DestinoRegistro::SemResposta, {}, {}});
  }
  if (status == clock::kColetaSemRegistro) {
    return Anotado(turno, {DestinoRegistro::Inexistente, {}, {}});
  }
  if (linha.empty()) return Anotado(turno, {DestinoRegistro::Ignorado, {}, {}});
  // A malformed line passes LinhaDoNsr, so ImportaAfd refuses it with its own warning.
  if (!LinhaDoNsr(linha, nsr)) return Anotado(turno, RecusaOutroNsr(nsr, linha));
  return ImportaAfd(turno, linha);  // reports its outcome itself
}

}  // namespace quelvar::collect
