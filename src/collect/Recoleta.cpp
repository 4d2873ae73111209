#include "collect/Recoleta.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "collect/BuscaRegistro.h"
#include "collect/ColetaRelogio.h"
#include "collect/ImportaAfd.h"
#include "collect/LivroColeta.h"
#include "collect/TravaRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "ui/StopRequest.h"

namespace quelvar::collect {
namespace {

void BuscaFaixa(TurnoRelogio& turno, clock::TfQuelVar& janela, std::int32_t de, std::int32_t ate,
                ResultadoRecoleta& resultado) {
  if (!IdentificaRelogio(turno, janela)) return;
  resultado.identificado = true;
  // A record a killed run handed over without its row is stored before the
  // range is looked at, so it counts as stored and is not handed over again.
  turno.Entregas();
  const std::optional<std::int32_t> apos_gravados = PreparaTabelaAfd(turno);
  if (!apos_gravados) return;
  // The passes collect on after the highest NSR stored: a record stored here
  // past the next one would move their start beyond the NSRs between.
  if (de > *apos_gravados) {
    resultado.faixa_recusada = true;
    turno.RegistraFalha(u"Faixa além do último NSR gravado (" + ToU16(*apos_gravados - 1) +
                        u"): a recoleta deve começar no NSR " + ToU16(*apos_gravados) +
                        u" ou antes; os seguintes são coletados pelas passagens");
    return;
  }
  std::int32_t maior_gravado = *apos_gravados - 1;
  LivroColeta livro(turno.ConexaoBD(), turno.BancoAFD(), turno.Row().idrep);
  livro.Garante();

  for (std::int32_t nsr = de; nsr <= ate; ++nsr) {
    if (ui::StopRequested()) {
      resultado.interrompida = true;
      turno.Gravalog(u"Recoleta interrompida: parada solicitada");
      return;
    }
    // Asked before the clock: a stored record is neither fetched nor handed
    // to the import procedure again.
    if (NsrGravado(turno, Nsr9(nsr))) {
      resultado.nsrs.push_back({nsr, DestinoRegistro::JaGravado});
      // Stored by an earlier pass: a ledger entry of it is stale.
      livro.Resolve(nsr);
      continue;
    }
    const ResultadoRegistro registro = BuscaEGrava(turno, janela, nsr);
    resultado.nsrs.push_back({nsr, registro.destino});
    switch (registro.destino) {
      case DestinoRegistro::Gravado:
        turno.Gravalog(u"NSR recoletado: " + Nsr9(nsr));
        livro.Resolve(nsr);
        maior_gravado = std::max(maior_gravado, nsr);
        break;
      case DestinoRegistro::JaGravado:
        livro.Resolve(nsr);
        break;
      case DestinoRegistro::SemResposta:
        turno.RegistraFalha(u"Falha ao recoletar NSR " + Nsr9(nsr) + u": " + janela.Resultado);
        return;
      case DestinoRegistro::Inexistente:
        if (nsr > maior_gravado) {
          // The clock's history ends here: the rest of the range is not
          // written yet, and the passes collect it once it is.
          turno.RegistraFalha(u"O relógio não tem registros a partir do NSR " + Nsr9(nsr));
          return;
        }
        turno.Gravalog(u"NSR não recoletado: " + Nsr9(nsr) + u" (" + NomeDestino(registro.destino) +
                       u")");
        break;
      default:
        turno.Gravalog(u"NSR não recoletado: " + Nsr9(nsr) + u" (" + NomeDestino(registro.destino) +
                       u")");
        // Past the highest stored record it is noted as a pass would note
        // it: a later record stored here would otherwise hide it.
        if (nsr > maior_gravado) livro.Registra(nsr, registro.destino, registro.linha);
        break;
    }
  }
}

}  // namespace

std::int64_t ResultadoRecoleta::Conta(DestinoRegistro destino) const {
  return std::count_if(nsrs.begin(), nsrs.end(),
                       [destino](const NsrRecoletado& n) { return n.destino == destino; });
}

std::int64_t ResultadoRecoleta::Armazenados() const {
  return Conta(DestinoRegistro::Gravado) + Conta(DestinoRegistro::JaGravado);
}

ResultadoRecoleta Recoleta(TurnoRelogio& turno, std::int32_t de, std::int32_t ate) {
  ResultadoRecoleta resultado;
  const std::u16string& idrep = turno.Row().idrep;
  try {
    ExigeBancoAfdSeguro(turno.BancoAFD());
    const std::unique_ptr<db::Lock> trava = ReservaRelogio(turno, true);
    if (!trava) return resultado;
    resultado.reservado = true;
    turno.Gravalog(u"Recoleta: " + idrep + u", NSR " + Nsr9(de) + u" a " + Nsr9(ate));
    const std::unique_ptr<clock::TfQuelVar> janela = turno.NovaJanelaRelogio();
    BuscaFaixa(turno, *janela, de, ate, resultado);
    turno.EsqueceEntregas();
  } catch (const std::exception& e) {
    turno.RegistraFalha(u"EXCEÇÃO: " + MessageOf(e));
  }
  return resultado;
}

}  // namespace quelvar::collect
