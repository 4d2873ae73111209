#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collect/ResultadoRegistro.h"
#include "external/database/Connection.h"

namespace quelvar::collect {

// One NSR the collection could not store.
struct Pendencia {
  std::int32_t nsr = 0;
  // What became of it the last time it was asked for: Ignorado, Recusado
  // (the raw line is kept whole) or NaoGravado.
  DestinoRegistro motivo = DestinoRegistro::Ignorado;
  std::u16string linha;  // the raw line as the clock gave it; empty for a skip
  std::int32_t tentativas = 0;
  bool perdido = false;
};

// Entries of one clock: still to be tried again, and given up as lost.
struct ContagemPendencias {
  std::int64_t aguardando = 0;
  std::int64_t perdidos = 0;
};

// How many later collections try an entry again before it is marked lost.
// A clock that could not read a record once usually reads it within a pass
// or two (a busy memory, a late write); five passes, at the default ten
// minutes apart, give it close to an hour, and keep a record that is truly
// unreadable from costing a request in every pass for ever.
inline constexpr std::int32_t kTentativasPendencia = 5;

// The give-up rule, the only one: an entry tried this many times is lost.
// The ledger records what it decides (LivroColeta::ContaTentativa).
constexpr bool TentativasEsgotadas(std::int32_t tentativas) {
  return tentativas >= kTentativasPendencia;
}

// The collection ledger of one clock: table tbcoletapendente of the AFD
// database (one table for every clock, the clock id a column), created when
// missing; its form is versioned (collect/EsquemaAfd.h). It remembers every NSR the collection
// moved past without storing, so that later passes fetch it again and nothing is lost unseen.
// Database failures throw DatabaseError. Belongs to the thread that owns the
// connection.
class LivroColeta {
 public:
  // REQUIRES: banco_afd and idrep are safe identifiers (IdentificadorSeguro);
  // conexao outlives this object.
  LivroColeta(db::Connection& conexao, std::u16string banco_afd, std::u16string idrep);

  // Creates the table when it is not there yet, and brings a table of an
  // earlier release to the current form (collect/InstrucoesLivroColeta.h).
  // Outside a transaction.
  void Garante();
  // The highest NSR of the clock in the ledger, 0 when none.
  std::int32_t MaiorNsr();
  // Records an NSR passed over; an NSR already there keeps its entry.
  // REQUIRES: motivo is Ignorado, Recusado or NaoGravado.
  void Registra(std::int32_t nsr, DestinoRegistro motivo, std::u16string_view linha = {});
  // The entries still to be tried again, by NSR.
  std::vector<Pendencia> Aguardando();
  // What a collection asks the clock for again, by NSR: every entry still
  // waiting, and the lost ones above `maior_gravado` (the highest NSR
  // stored), which may name records the clock has not written yet.
  std::vector<Pendencia> ATentar(std::int32_t maior_gravado);
  // The clock has no record from `nsr` on: every entry of this NSR or a
  // higher one names a record that does not exist yet, and leaves.
  void DescartaAPartirDe(std::int32_t nsr);
  // The entry's record is stored now: it leaves the ledger.
  void Resolve(std::int32_t nsr);
  // One more failed try, with what became of it this time; once
  // TentativasEsgotadas the entry stays, marked lost. True when this try
  // marked it lost; false too when the NSR has no entry (nothing changes).
  // Read and written in two statements: the clock's lock keeps any other
  // writer of its entries away meanwhile.
  // REQUIRES: motivo is Ignorado, Recusado or NaoGravado.
  bool ContaTentativa(std::int32_t nsr, DestinoRegistro motivo, std::u16string_view linha = {});
  ContagemPendencias Contagem();

 private:
  db::Connection& conexao_;
  std::u16string banco_afd_;
  std::u16string tabela_;
  std::u16string idrep_;
};

// The ledger counts of a clock, for health reports. The ledger is created
// when missing, as the collection would, so a clock never collected counts
// zero. Database failures throw DatabaseError.
// REQUIRES: banco_afd and idrep are safe identifiers.
ContagemPendencias ContaPendencias(db::Connection& conexao, std::u16string_view banco_afd,
                                   std::u16string_view idrep);

}  // namespace quelvar::collect
