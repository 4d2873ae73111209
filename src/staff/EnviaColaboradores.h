#pragma once

#include <string>

#include "collect/TurnoRelogio.h"
#include "external/database/Query.h"

namespace quelvar::staff {

// The queue of employee changes of the current turn's clock, with the
// queries that read it and record what the clock accepted: one clock window
// per employee, and for every accepted change the authorisation row and the
// cleared queue flag.
class FilaEnvioRelogio {
 public:
  // REQUIRES: turno outlives this object; its connection is open.
  explicit FilaEnvioRelogio(collect::TurnoRelogio& turno);

  // Sends every pending row. Database failures become one activity-log line
  // and end it; the rows not yet recorded stay pending for a later pass.
  void EnviaPendentes();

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

// The employee synchronisation the pass runs for a clock that answered.
void EnviaColaboradores(collect::TurnoRelogio& turno);

}  // namespace quelvar::staff
