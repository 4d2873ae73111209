#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collect/TurnoRelogio.h"

namespace quelvar::testing {

// A clock's turn that also keeps what it reports as plain lists: log lines,
// status texts (also written to tbrep when `status_no_banco`), status-line
// captions.
class TurnoTeste : private collect::TurnoAoVivo, public collect::TurnoRelogio {
 public:
  TurnoTeste(collect::ClockRow row, const collect::ContextoPassagem& contexto,
             db::Connection& conexao, ui::Application& app, collect::JanelasRelogio& janelas,
             bool status_no_banco)
      : collect::TurnoRelogio(std::move(row), contexto, conexao, app, janelas, this),
        status_no_banco_(status_no_banco) {}

  void AtualizaStatus(std::u16string_view status) override {
    statuses.emplace_back(status);
    if (status_no_banco_) TurnoRelogio::AtualizaStatus(status);
  }
  bool ImportaAfd(std::u16string_view linha) override {
    if (ao_importar) ao_importar();
    return TurnoRelogio::ImportaAfd(linha);
  }

  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  std::u16string panel;
  // Called whenever a line arrives, before it is stored.
  std::function<void()> ao_importar;

 private:
  void Linha(const collect::LinhaTurno& linha) override { log.push_back(linha.texto); }
  void Status(std::u16string_view texto) override { panel = texto; }

  bool status_no_banco_;
};

}  // namespace quelvar::testing
