#include "host/pass/AtendimentoRelogio.h"

#include <chrono>
#include <exception>
#include <memory>

#include "collect/ColetaRelogio.h"
#include "collect/TravaRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "staff/EnviaColaboradores.h"
#include "ui/StopRequest.h"

namespace quelvar::host {
namespace {

// Serves the clock while its lock is held.
void Atende(collect::TurnoRelogio& turno) {
  const collect::ClockRow& row = turno.Row();
  collect::ExigeBancoAfdSeguro(turno.BancoAFD());
  const std::unique_ptr<db::Lock> trava = collect::ReservaRelogio(turno, false);
  if (!trava) return;
  turno.Resultado().atendido = true;

  const std::u16string verificando = u"Verificando: " + row.idrep + u" - " + row.descricao;
  turno.MostraStatus(verificando);
  turno.Gravalog(verificando);
  turno.App().ProcessMessages();

  // Both runs handle and log their own failures.
  collect::ColetaRelogio(turno);
  // Queued employee changes go only to a clock that answered in this pass.
  if (turno.Comunicando && !ui::StopRequested()) staff::EnviaColaboradores(turno);
}

}  // namespace

void AtendeRelogio(collect::TurnoRelogio& turno) {
  collect::ResultadoTurno& resultado = turno.Resultado();
  resultado.inicio = turno.App().Time().Now();
  const auto inicio = std::chrono::steady_clock::now();
  try {
    Atende(turno);
  } catch (...) {
    resultado.duracao = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - inicio);
    throw;
  }
  resultado.duracao = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - inicio);
}

}  // namespace quelvar::host
