#include <chrono>
#include <limits>
#include <string>

#include "clock/TfQuelVar.h"
#include "collect/ImportaAfd.h"
#include "collect/ResultadoRegistro.h"
#include "common/Utf.h"
#include "ui/StopRequest.h"

namespace quelvar::clock {
namespace {

using namespace std::chrono_literals;
using collect::Nsr9;

// Collection status of LerStatusColeta.
constexpr std::int32_t kLinhaPronta = 2;                    // a line is ready, more may follow
constexpr std::int32_t kUltimaLinha = 3;                    // a line is ready, it is the last
constexpr std::int32_t kSemRegistros = kColetaSemRegistro;  // no further record

constexpr int kMaxConsultas = 1000;  // polls per record: about 200 s
// A code the frame does not translate: Resultado keeps the stop's text.
constexpr std::int32_t kParada = -3;
constexpr auto kMeiaEspera = 100ms;  // each poll sleeps twice, repainting between

// A clock that has a record skips no NSR: the sequence is shared by every
// record type and kept without holes. A few unreadable records in a row can
// happen on a damaged memory; a hundred in a row is no working clock, and a
// clock that answers that way for every NSR would otherwise be asked for ever.
// At about one log line per skip, this also bounds what one pass writes.
constexpr int kMaxNsrIgnoradosSeguidos = 100;

}  // namespace

std::int32_t TfQuelVar::LeRegistro(sdk::RepSdk& rep, std::int32_t nsr, std::int32_t& status,
                                   std::u16string& linha) {
  linha.clear();
  const std::int32_t pedido = rep.SolicitarRegistroNsr(nsr);
  if (pedido != 0) {
    // Codes 1 to 4 give their own word; any other refusal reads "Erro".
    Resultado = kErro;
    return pedido;
  }
  host_.AtualizaStatus(u"Coleta");

  status = rep.LerStatusColeta();
  lbStatus.Set(u"Coletando NSR: " + Nsr9(nsr));
  for (int consultas = 0; status < kLinhaPronta && consultas < kMaxConsultas; ++consultas) {
    app_.Time().Sleep(kMeiaEspera);
    Repaint();
    app_.Time().Sleep(kMeiaEspera);
    // A stop request ends the retrieval inside a poll too; what is stored
    // stays, and the next run resumes after it.
    if (ui::StopRequested()) {
      Resultado = kParadaSolicitada;
      return kParada;
    }
    status = rep.LerStatusColeta();
  }
  // A record that did not arrive in time ends the run here: it is no skip,
  // the clock may simply be slow, and the next run asks for it first.
  if (status < kLinhaPronta) return 2;  // "Timeout"
  if (status == kLinhaPronta || status == kUltimaLinha) {
    rep.LerResultadoColeta();
    linha = rep.LerRegistroLinha();
  }
  return 0;
}

bool TfQuelVar::ColetaNSR(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                          std::u16string ChaveAutentica, std::int32_t NSR,
                          std::int32_t /*TempoEspera*/) {
  Memo1.Clear();
  if (NSR <= 0) NSR = 1;
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [&](sdk::RepSdk& rep) -> std::int32_t {
    int adiados_seguidos = 0;
    for (std::int32_t nsr = NSR;; ++nsr) {
      // A stop request ends the retrieval between two records.
      if (ui::StopRequested()) {
        Resultado = kParadaSolicitada;
        return kParada;
      }
      std::int32_t status = 0;
      std::u16string linha;
      if (const std::int32_t codigo = LeRegistro(rep, nsr, status, linha); codigo != 0) {
        return codigo;
      }

      std::u16string ignorado;  // why this NSR brought no line, if it did not
      bool gravado = true;
      if (status == kLinhaPronta || status == kUltimaLinha) {
        if (linha.empty()) {
          ignorado = u"linha vazia";
        } else if (!collect::LinhaDoNsr(linha, nsr)) {
          // Stored, it would count as another record and move the next
          // run's start; noted, it is asked for again. The host tells this
          // refusal from its store's own by the line: it never had it.
          host_.Gravalog(collect::RecusaOutroNsr(nsr, linha).aviso);
          gravado = false;
        } else {
          host_.MostraStatus(u"Coletando: " + linha.substr(0, 9) + u"...");
          gravado = host_.GravaRegistro(linha);
        }
      } else if (status > kSemRegistros) {
        ignorado = u"status de coleta " + ToU16(status);
      }

      const bool ultimo = status == kUltimaLinha || status == kSemRegistros;
      if (!ignorado.empty()) {
        host_.Gravalog(u"NSR ignorado: " + Nsr9(nsr) + u" (" + ignorado + u")");
        host_.NsrIgnorado(nsr);
      }
      if (ignorado.empty() && gravado) {
        adiados_seguidos = 0;
      } else {
        // Moving past an NSR is safe only once it is noted for a later run;
        // otherwise the next run, starting after a later record, loses it.
        if (!host_.AdiaNsr(nsr, ignorado.empty() ? std::u16string_view(linha) : u"")) {
          return 1;  // "Erro"
        }
        if (++adiados_seguidos >= kMaxNsrIgnoradosSeguidos && !ultimo) {
          host_.Gravalog(u"Coleta interrompida: " + ToU16(kMaxNsrIgnoradosSeguidos) +
                         u" NSRs seguidos sem registro");
          return 1;  // "Erro"
        }
      }

      app_.ProcessMessages();
      Repaint();
      if (ultimo) return 0;
      if (nsr == std::numeric_limits<std::int32_t>::max()) return 1;  // "Erro"
    }
  });
}

bool TfQuelVar::BuscaNSR(std::u16string IP, std::int32_t Porta, std::u16string CPF,
                         std::u16string ChaveAutentica, std::int32_t NSR, std::u16string& linha,
                         std::int32_t& status) {
  linha.clear();
  status = 0;
  return Executa({IP, Porta, CPF, ChaveAutentica}, 1, [&](sdk::RepSdk& rep) -> std::int32_t {
    return LeRegistro(rep, NSR, status, linha);
  });
}

}  // namespace quelvar::clock
