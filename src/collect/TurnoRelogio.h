#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/ClockHost.h"
#include "clock/TfQuelVar.h"
#include "collect/EntregasAfd.h"
#include "collect/JanelasRelogio.h"
#include "collect/RegistrosAoVivo.h"
#include "collect/ResultadoRegistro.h"
#include "collect/ResultadoTurno.h"
#include "external/database/Connection.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace quelvar::collect {

// A snapshot of one row of the clock list, taken by the pass. A column
// without value reads as the empty text or 0.
struct ClockRow {
  std::int32_t idempresa = 0;
  std::int32_t idunidade = 0;
  std::u16string idrep;
  std::u16string descricao;
  std::u16string ip;
  std::int32_t portaip = 0;

  bool operator==(const ClockRow&) const = default;
};

// What every turn of one pass shares. Set up by the pass before the first
// turn and only read while turns run, so any worker may read it.
struct ContextoPassagem {
  std::u16string banco_afd;  // checked by IdentificadorSeguro before use
  std::u16string vl_cpf;     // the operator CPF sent with every operation
  // Clock windows are centred over it; none: they stay where they are made.
  const ui::Window* janela_principal = nullptr;
  // Outlives the pass; none: records are only counted in the outcome.
  RegistrosAoVivo* registros_ao_vivo = nullptr;
};

// One activity-log line of a turn, with the moment it was written.
struct LinhaTurno {
  std::chrono::system_clock::time_point quando;
  std::u16string texto;
};

// Where a turn's lines and status texts go the moment they are made, for a
// front end that shows one clock at a time live. Called on the thread that
// serves the turn.
class TurnoAoVivo {
 public:
  virtual ~TurnoAoVivo() = default;
  virtual void Linha(const LinhaTurno& linha) = 0;
  virtual void Status(std::u16string_view texto) = 0;
};

// One clock's turn in a pass: the clock row, the clock windows, the
// collection run and the employee run report to it, and it keeps what they
// report (log block and outcome). It owns nothing shared: its connection is
// its worker's own. Belongs to the one thread that serves the clock; the
// pass reads its block and outcome only after the turn has ended.
class TurnoRelogio : public clock::ClockHost {
 public:
  // REQUIRES: everything referenced outlives the turn; `ao_vivo` may be null.
  TurnoRelogio(ClockRow row, const ContextoPassagem& contexto, db::Connection& conexao,
               ui::Application& app, JanelasRelogio& janelas, TurnoAoVivo* ao_vivo);

  // clock::ClockHost
  void Gravalog(std::u16string_view Entrada) override;
  void AtualizaStatus(std::u16string_view Status) override;
  bool GravaRegistro(std::u16string_view Linha) override;
  void MostraStatus(std::u16string_view texto) override;
  void NsrIgnorado(std::int32_t nsr) override;
  // Notes the NSR in the clock's collection ledger (LivroColeta) with what
  // became of it: Ignorado for an empty line, the outcome GravaRegistro gave
  // for the line it refused, and Recusado for a line the retrieval refused
  // without handing it over (another NSR's, which the retrieval logged).
  bool AdiaNsr(std::int32_t nsr, std::u16string_view linha) override;

  // What became of one record, told once by the step that decided it
  // (ImportaAfd, the fetch): logs its line and counts what it stored.
  void Anota(const ResultadoRegistro& registro);

  // Logs a line that says why the turn failed; the first one is its outcome,
  // an interruption when a stop request was pending then.
  void RegistraFalha(std::u16string_view texto);

  // A new hidden clock window reporting to this turn.
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio();
  // The window over which the collection centres its clock window, if any.
  const ui::Window* JanelaPrincipal() const { return contexto_.janela_principal; }

  const ClockRow& Row() const { return row_; }
  // idrep as read, not trimmed: per-clock tables are named with it.
  const std::u16string& vlidrep() const { return row_.idrep; }
  const std::u16string& BancoAFD() const { return contexto_.banco_afd; }
  const std::u16string& vlCPF() const { return contexto_.vl_cpf; }
  db::Connection& ConexaoBD() { return conexao_; }
  // The clock's hand-over mark, prepared on first use (outside a
  // transaction): a record a killed run handed over without its AFD row is
  // stored then, and logged. Throws DatabaseError when it cannot be read.
  EntregasAfd& Entregas();
  // Every record of the turn is committed: the mark is cleared. A failure
  // is logged; the mark stays, which does no harm.
  void EsqueceEntregas();
  ui::Application& App() { return app_; }

  // The clock identified itself with its registered serial number: the
  // employee run only goes to such a clock.
  bool Comunicando = false;
  // The clock belongs to the 671 generation (employees known by CPF).
  bool vlrep671 = false;

  ResultadoTurno& Resultado() { return resultado_; }
  const ResultadoTurno& Resultado() const { return resultado_; }
  const std::vector<LinhaTurno>& Linhas() const { return linhas_; }

 private:
  ClockRow row_;
  const ContextoPassagem& contexto_;
  db::Connection& conexao_;
  ui::Application& app_;
  JanelasRelogio& janelas_;
  TurnoAoVivo* ao_vivo_;
  std::vector<LinhaTurno> linhas_;
  ResultadoTurno resultado_;
  std::unique_ptr<EntregasAfd> entregas_;
  // The outcome of the line GravaRegistro refused last, until AdiaNsr notes
  // it: the retrieval notes an NSR right after its store was refused.
  std::optional<ResultadoRegistro> recusado_;
};

}  // namespace quelvar::collect
