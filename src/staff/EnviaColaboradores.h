#pragma once

#include <string>

#include "collect/TurnoRelogio.h"
#include "external/database/Query.h"

namespace quelvar::staff {

// Delivers the employee changes queued for the clock of the current turn:
// one clock window per employee, and for every change the clock accepted the
// authorisation row and the cleared queue flag.
class EnvioColaboradores {
 public:
  // REQUIRES: turno outlives this object; its connection is open.
  explicit EnvioColaboradores(collect::TurnoRelogio& turno);

  // The run. Database failures become one activity-log line and end it; the
  // rows not yet recorded stay pending for a later pass.
  void EnviaColaboradores();

  // Leaves tbDadosOperacao on the employee with this PIS in the clock's
  // company, or on no row. Database failures propagate.
  void AbreDadosColaborador(const std::u16string& Pis);

  // Records one delivered change: authorises (or withdraws) the employee on
  // the clock and marks its queue row done. A failed authorisation insert is
  // ignored; failures of the delete and of the queue update propagate.
  void RegistraEnvioColaborador(const std::u16string& Pis, bool Autorizado);

  db::Query tbEnvioREP;
  db::Query tbDadosOperacao;
  // A history row per employee is prepared here and deliberately not
  // written: what it should hold as the clock's answer is not settled.
  db::Query tbGravaHstOperacao;
  db::Query qyExecSQL;

 private:
  // True when the names that go into statement text are safe; otherwise one
  // log line says why nothing is sent.
  bool NomesSeguros();
  void EnviaLinhaDaFila();

  collect::TurnoRelogio& turno_;
};

// The employee synchronisation of the pass, for a clock that answered.
void EnviaColaboradores(collect::TurnoRelogio& turno);

}  // namespace quelvar::staff
