/*
 * Builds a status snapshot without running a pass. It opens the same clock list the pass opens and
 * merges it with every health row stored in the AFD database. It then marks the clocks that are
 * overdue as of now.
 */
#include "host/SituacaoRelogios.h"

#include <chrono>
#include <stdexcept>

#include "collect/IdentificadorSeguro.h"
#include "common/Utf.h"
#include "external/database/Query.h"
#include "health/HealthStore.h"
#include "host/pass/ListaRelogios.h"

namespace quelvar::host {

health::StatusSnapshot LeSituacaoRelogios(db::Connection& connection,
                                          const std::u16string& banco_afd,
                                          std::int32_t falhas_alerta, std::int32_t temposinc) {
  // The name is placed into statements, so an unsafe one is refused before any query runs.
  if (!collect::IdentificadorSeguro(banco_afd)) {
    throw std::invalid_argument("nome do banco AFD inválido: " + Utf16ToUtf8(banco_afd));
  }
  std::vector<health::ActiveClock> ativos;
  db::Query lista(connection);
  EscreveListaRelogios(lista);
  lista.Open();
  for (; !lista.Eof(); lista.Next()) {
    const collect::ClockRow row = LeRelogio(lista);
    ativos.push_back({row.idrep, row.descricao, row.ip, row.portaip});
  }
  health::HealthStore store(connection, banco_afd);
  health::StatusSnapshot snapshot;
  const auto agora = std::chrono::system_clock::now();
  snapshot.gerado_em = health::HoraLocal(agora);
  snapshot.falhas_alerta = falhas_alerta;
  snapshot.relogios = health::MergeHealth(ativos, store.LeTodos(), falhas_alerta);
  snapshot.limite_tentativa_s = health::OverdueLimit(temposinc, snapshot.relogios);
  // `agora` is taken once, so gerado_em and the overdue check use the same moment.
  return health::WithOverdue(std::move(snapshot), agora);
}

}  // namespace quelvar::host
