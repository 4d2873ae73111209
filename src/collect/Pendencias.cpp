#include "collect/Pendencias.h"

#include <algorithm>
#include <string>

#include "collect/BuscaRegistro.h"
#include "collect/ImportaAfd.h"
#include "common/Utf.h"
#include "ui/StopRequest.h"

namespace quelvar::collect {

std::int32_t TentaPendencias(TurnoRelogio& turno, clock::TfQuelVar& janela, LivroColeta& livro,
                             std::int32_t maior_gravado) {
  std::int32_t maior_resolvido = 0;
  // A lost entry above the highest stored NSR is asked for only to learn
  // whether the clock has it at all; the first one it still holds answers
  // that for the higher ones as well, since the clock skips no NSR.
  bool perdido_confirmado = false;
  for (const Pendencia& pendencia : livro.ATentar(maior_gravado)) {
    if (ui::StopRequested()) break;
    if (pendencia.perdido && perdido_confirmado) continue;
    // Stored meanwhile (a record a killed run handed over, stored from its
    // mark): asked again, it would be handed over a second time.
    if (NsrGravado(turno, Nsr9(pendencia.nsr))) {
      livro.Resolve(pendencia.nsr);
      maior_resolvido = std::max(maior_resolvido, pendencia.nsr);
      turno.Gravalog(u"NSR pendente coletado: " + Nsr9(pendencia.nsr));
      continue;
    }
    const ResultadoRegistro registro = BuscaEGrava(turno, janela, pendencia.nsr);
    switch (registro.destino) {
      case DestinoRegistro::SemResposta:
        turno.Gravalog(u"Falha ao coletar NSR pendente " + Nsr9(pendencia.nsr) + u": " +
                       janela.Resultado);
        return maior_resolvido;
      case DestinoRegistro::Gravado:
      case DestinoRegistro::JaGravado:
        livro.Resolve(pendencia.nsr);
        maior_resolvido = std::max(maior_resolvido, pendencia.nsr);
        turno.Gravalog(u"NSR pendente coletado: " + Nsr9(pendencia.nsr));
        continue;
      case DestinoRegistro::Inexistente:
        // Above every stored record, "no such record" means not written
        // yet (a clock that failed to read past its end, say): kept, the
        // entry would hold the collection past the record the clock writes
        // there later. Below a stored record it cannot be true, since the
        // clock skips no NSR, and counts as a failed try.
        if (pendencia.nsr > std::max(maior_gravado, maior_resolvido)) {
          livro.DescartaAPartirDe(pendencia.nsr);
          turno.Gravalog(u"NSRs pendentes a partir de " + Nsr9(pendencia.nsr) +
                         u" ainda não existem no relógio: descartados");
          return maior_resolvido;
        }
        break;
      default:
        break;
    }
    if (pendencia.perdido) {
      perdido_confirmado = true;
      continue;
    }
    // No such record below a stored one is a failed try like any other.
    const DestinoRegistro motivo = registro.destino == DestinoRegistro::Inexistente
                                       ? DestinoRegistro::Ignorado
                                       : registro.destino;
    if (livro.ContaTentativa(pendencia.nsr, motivo, registro.linha)) {
      turno.Gravalog(u"NSR perdido: " + Nsr9(pendencia.nsr) + u" (" +
                     std::u16string(ToU16(kTentativasPendencia)) + u" tentativas)");
    }
  }
  return maior_resolvido;
}

}  // namespace quelvar::collect
