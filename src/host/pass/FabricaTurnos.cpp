/*
 * Builds the turns of a pass and their clock windows on one shared SDK factory; windows made on
 * the constructing thread also go to AoCriarJanela.
 */
#include "host/pass/FabricaTurnos.h"

namespace quelvar::host {

FabricaTurnos::FabricaTurnos(std::unique_ptr<sdk::RepSdkFactory> sdk) : sdk_(std::move(sdk)) {}

std::unique_ptr<collect::TurnoRelogio> FabricaTurnos::Novo(
    collect::ClockRow row, const collect::ContextoPassagem& contexto, db::Connection& conexao,
    ui::Application& app, collect::TurnoAoVivo* ao_vivo) {
  return std::make_unique<collect::TurnoRelogio>(std::move(row), contexto, conexao, app, *this,
                                                 ao_vivo);
}

std::unique_ptr<clock::TfQuelVar> FabricaTurnos::NovaJanelaRelogio(clock::ClockHost& turno,
                                                                   ui::Application& app) {
  auto janela = std::make_unique<clock::TfQuelVar>(turno, *sdk_, app);
  // A front end's windows belong to the main thread.
  if (AoCriarJanela && std::this_thread::get_id() == thread_principal_) AoCriarJanela(*janela);
  return janela;
}

}  // namespace quelvar::host
