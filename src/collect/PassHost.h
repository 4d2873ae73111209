#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "clock/ClockHost.h"
#include "clock/TfQuelVar.h"
#include "external/database/Connection.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace quelvar::collect {

// A snapshot of the clock list's current row, handed down by the pass. A
// column without value reads as the empty text or 0.
struct ClockRow {
  std::int32_t idempresa = 0;
  std::int32_t idunidade = 0;
  std::u16string idrep;
  std::u16string descricao;
  std::u16string ip;
  std::int32_t portaip = 0;
};

// The state of one clock's turn in a pass.
struct ClockTurn {
  ClockRow row;
  std::u16string vlidrep;    // idrep as read, not trimmed
  bool Comunicando = false;  // the clock identified itself with its registered serial
  bool vlrep671 = false;     // the clock belongs to the 671 generation
};

// What the collection run and the employee synchronisation need from the
// main window during a clock's turn. The main window implements it; tests
// implement it over a real database and the clock simulator.
class PassHost : public clock::ClockHost {
 public:
  virtual db::Connection& ConexaoBD() = 0;
  // The AFD database's name for this pass (validated by whoever builds names).
  virtual const std::u16string& BancoAFD() const = 0;
  // The operator CPF sent with every clock operation.
  virtual const std::u16string& vlCPF() const = 0;
  virtual ClockTurn& Turno() = 0;
  // A new clock window reporting to this host, hidden and at its default
  // position.
  virtual std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio() = 0;
  // The main window, over which the collection run centres its clock window.
  virtual const ui::Window& JanelaPrincipal() const = 0;
  virtual ui::Application& App() = 0;
};

}  // namespace quelvar::collect
