#include "collect/Pendencias.h"

#include <string>

#include "collect/BuscaRegistro.h"
#include "common/Utf.h"
#include "ui/StopRequest.h"

namespace quelvar::collect {

void TentaPendencias(TurnoRelogio& turno, clock::TfQuelVar& janela, LivroColeta& livro) {
  for (const Pendencia& pendencia : livro.Aguardando()) {
    if (ui::StopRequested()) return;
    std::u16string linha;
    const DestinoBusca destino = BuscaEGrava(turno, janela, pendencia.nsr, linha);
    switch (destino) {
      case DestinoBusca::SemResposta:
        turno.Gravalog(u"Falha ao coletar NSR pendente " + Nsr9(pendencia.nsr) + u": " +
                       janela.Resultado);
        return;
      case DestinoBusca::Gravado:
      case DestinoBusca::JaGravado:
        livro.Resolve(pendencia.nsr);
        turno.Gravalog(u"NSR pendente coletado: " + Nsr9(pendencia.nsr));
        break;
      default:
        livro.ContaTentativa(pendencia.nsr, MotivoDe(destino), linha);
        if (pendencia.tentativas + 1 >= kTentativasPendencia) {
          turno.Gravalog(u"NSR perdido: " + Nsr9(pendencia.nsr) + u" (" +
                         std::u16string(ToU16(kTentativasPendencia)) + u" tentativas)");
        }
        break;
    }
  }
}

}  // namespace quelvar::collect
