#include "host/AtendimentoRelogio.h"

#include <chrono>
#include <exception>
#include <memory>

#include "collect/ColetaRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "staff/EnviaColaboradores.h"
#include "ui/StopRequest.h"

namespace quelvar::host {
namespace {

// The name of a clock's lock: one per clock, whatever else may lock names in
// the same database. Lock names take letters, digits and the underscore only,
// while a registered id may hold anything (blanks at the end, say): every
// other character, the underscore included, is written as _ and four hex
// digits, so two ids never share a lock.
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
    for (int deslocamento = 12; deslocamento >= 0; deslocamento -= 4) {
      nome += kHex[(c >> deslocamento) & 0xF];
    }
  }
  return nome;
}

// Serves the clock while its lock is held.
void Atende(collect::TurnoRelogio& turno) {
  const collect::ClockRow& row = turno.Row();
  collect::ExigeBancoAfdSeguro(turno.BancoAFD());
  std::unique_ptr<db::Lock> trava;
  try {
    trava = turno.ConexaoBD().TryLock(turno.BancoAFD(), NomeTrava(row.idrep));
  } catch (const std::exception& e) {
    turno.RegistraFalha(u"Falha ao reservar o relógio " + row.idrep + u": " + MessageOf(e));
    return;
  }
  if (!trava) {
    turno.Gravalog(u"Relógio em atendimento por outra instância: " + row.idrep);
    return;
  }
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
