#include "collect/BuscaRegistro.h"

#include "collect/ImportaAfd.h"
#include "common/Utf.h"

namespace quelvar::collect {

DestinoBusca BuscaEGrava(TurnoRelogio& turno, clock::TfQuelVar& janela, std::int32_t nsr,
                         std::u16string& linha) {
  const ClockRow& row = turno.Row();
  std::int32_t status = 0;
  if (!janela.BuscaNSR(row.ip, row.portaip, turno.vlCPF(), std::u16string(clock::kChaveMestres),
                       nsr, linha, status)) {
    return DestinoBusca::SemResposta;
  }
  if (status == clock::kColetaSemRegistro) return DestinoBusca::Inexistente;
  if (linha.empty()) return DestinoBusca::Indisponivel;
  if (!LinhaDoNsr(linha, nsr)) {
    turno.Gravalog(AvisoOutroNsr(nsr, linha));
    return DestinoBusca::Recusado;
  }
  switch (ImportaAfd(turno, linha)) {
    case DestinoLinha::Gravada:
      return DestinoBusca::Gravado;
    case DestinoLinha::JaGravada:
      return DestinoBusca::JaGravado;
    case DestinoLinha::NaoGravada:
      break;
  }
  return LinhaAfdValida(linha) ? DestinoBusca::NaoGravado : DestinoBusca::Recusado;
}

MotivoPendencia MotivoDe(DestinoBusca destino) {
  switch (destino) {
    case DestinoBusca::Recusado:
      return MotivoPendencia::Recusado;
    case DestinoBusca::NaoGravado:
      return MotivoPendencia::NaoGravado;
    default:
      return MotivoPendencia::Ignorado;
  }
}

std::u16string Nsr9(std::int32_t nsr) {
  std::u16string texto = ToU16(nsr);
  if (texto.size() < 9) texto.insert(0, 9 - texto.size(), u'0');
  return texto;
}

}  // namespace quelvar::collect
