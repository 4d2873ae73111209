#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "collect/JanelasRelogio.h"
#include "collect/TurnoRelogio.h"
#include "external/database/Connection.h"
#include "external/sdk/RepSdk.h"
#include "ui/Application.h"

namespace quelvar::host {

// Makes the turns of a pass and of a re-fetch alike: each reports to its own
// thread's connection and application, and its clock windows are made with
// the SDK the settings chose.
//
// Thread contract: made on the main thread; Novo and NovaJanelaRelogio may be
// called from any worker (the SDK factory is made for that), and only windows
// made on the thread that made this factory go to AoCriarJanela.
class FabricaTurnos : public collect::JanelasRelogio {
 public:
  // REQUIRES: sdk not null.
  explicit FabricaTurnos(std::unique_ptr<sdk::RepSdkFactory> sdk);

  // A turn of `row` on this thread's `conexao` and `app`; its lines go to
  // `ao_vivo` too as they come, when given. REQUIRES: everything referenced
  // outlives the turn.
  std::unique_ptr<collect::TurnoRelogio> Novo(collect::ClockRow row,
                                              const collect::ContextoPassagem& contexto,
                                              db::Connection& conexao, ui::Application& app,
                                              collect::TurnoAoVivo* ao_vivo);

  sdk::RepSdkFactory& Sdk() { return *sdk_; }

  // collect::JanelasRelogio
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio(clock::ClockHost& turno,
                                                      ui::Application& app) override;

  // Called with every clock window made on the main thread, before its first
  // operation; a front end with real windows attaches its rendering here.
  // Set before the first turn.
  std::function<void(clock::TfQuelVar&)> AoCriarJanela;

 private:
  std::unique_ptr<sdk::RepSdkFactory> sdk_;
  const std::thread::id thread_principal_ = std::this_thread::get_id();
};

}  // namespace quelvar::host
