#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clock/TfQuelVar.h"
#include "collect/ColetaRelogio.h"
#include "collect/ImportaAfd.h"
#include "collect/InstrucoesAfd.h"
#include "collect/TurnoRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/simulator/Fleet.h"
#include "support/FakeApplication.h"
#include "support/OdbcTestDrivers.h"
#include "support/TempDir.h"
#include "support/TurnoTeste.h"

namespace quelvar::collect::testing {

// An application database with the clock registry and an import procedure
// that records its calls, and an AFD database beside it: both SQLite files in
// a fresh folder. Each Passo is one clock's turn over them with simulated
// clocks, as the pass serves a clock.
class AmbienteColeta : public JanelasRelogio {
 public:
  static constexpr char16_t kBanco[] = u"halvoret_afd";

  // `odbc`: through Debian's SQLite ODBC driver instead of the embedded
  // backend, on the same files (the caller skips when UseTestOdbcDrivers says
  // the driver is missing).
  explicit AmbienteColeta(bool odbc = false) {
    // Empty files are empty databases; the backend opens, never creates.
    std::ofstream{pasta_.Path() / "halvoret_afd.db"};
    std::ofstream{pasta_.Path() / "aplicacao.db"};
    if (odbc) {
      conexao_.Settings.Protocol = u"odbc";
      conexao_.Settings.Database =
          quelvar::testing::SqliteOdbcConnectionString(pasta_.Path() / "aplicacao.db");
    } else {
      conexao_.Settings.Protocol = u"sqlite";
      conexao_.Settings.Database = Arquivo(u"aplicacao.db");
    }
    conexao_.Connect();
    Sql(u"create table tbrep (idrep varchar(17), ultimostatus varchar(50), dhultimostatus "
        u"datetime)");
    Sql(u"create table importados (linha varchar(500), rep varchar(17), idempresa integer, "
        u"idunidade integer)");
    Sql(u"create view spImportaAfd as select linha, rep, idempresa, idunidade from importados "
        u"where 0");
    Sql(u"create trigger spImportaAfd_exec instead of insert on spImportaAfd begin "
        u"insert into importados values (new.linha, new.rep, new.idempresa, new.idunidade); end");
  }

  // Puts a clock into the registry and the fleet and makes it the clock of
  // the next turns.
  std::shared_ptr<sdk::simulator::SimulatedClock> Relogio(std::u16string idrep,
                                                          std::u16string serie,
                                                          std::u16string firmware = u"5.02",
                                                          std::u16string ip = u"10.0.0.1") {
    Sql(u"insert into tbrep (idrep) values ('" + idrep + u"')");
    row = {1, 2, idrep, u"Recepção", ip, 3000};
    NovoTurno();
    return fleet_->Add(ip, 3000, std::move(serie), std::move(firmware));
  }

  // A fresh turn of the clock in `row`, reporting to log and statuses.
  TurnoRelogio& NovoTurno() {
    contexto_ = {banco_, cpf_, &principal, ao_vivo};
    turno_ = std::make_unique<quelvar::testing::TurnoTeste>(row, contexto_, conexao_, app, *this,
                                                            /*status_no_banco=*/true);
    turno_->ao_importar = [this] {
      if (ao_importar) ao_importar(janela_atual);
    };
    return *turno_;
  }

  // One pass's turn on the clock.
  void Passo() {
    NovoTurno();
    try {
      ColetaRelogio(*turno_);
    } catch (...) {
      Recolhe();
      throw;
    }
    Recolhe();
  }

  TurnoRelogio& Turno() { return *turno_; }

  // One line handed to the store by the current turn (a fresh one when
  // `row` changed).
  DestinoRegistro Importa(std::u16string_view linha) {
    if (!(turno_->Row() == row)) NovoTurno();
    const DestinoRegistro destino = ImportaAfd(*turno_, linha).destino;
    Recolhe();
    return destino;
  }

  void Sql(const std::u16string& texto) {
    db::Query q(conexao_);
    q.SQL.Add(texto);
    q.ExecSQL();
  }
  // The values of one column of a query, row by row.
  std::vector<std::u16string> Coluna(const std::u16string& consulta, std::u16string_view coluna) {
    db::Query q(conexao_);
    q.SQL.Add(consulta);
    q.Open();
    std::vector<std::u16string> valores;
    for (; !q.Eof(); q.Next()) valores.push_back(q.FieldByName(coluna).AsString());
    return valores;
  }
  // The conteudo of every row of the clock's AFD table, in NSR order.
  std::vector<std::u16string> Gravados(const std::u16string& idrep) {
    return Coluna(u"select conteudo from " + TabelaAfd(banco_, idrep) + u" order by nsr",
                  u"conteudo");
  }
  std::vector<std::u16string> Importados() {
    return Coluna(u"select linha from importados order by rowid", u"linha");
  }
  // The records of a simulated clock, in NSR order.
  static std::vector<std::u16string> Registros(const sdk::simulator::SimulatedClock& relogio) {
    std::vector<std::u16string> linhas;
    for (std::int32_t n = 1; n <= relogio.LastNsr(); ++n) {
      if (auto linha = relogio.Record(n)) linhas.push_back(*linha);
    }
    return linhas;
  }

  std::u16string Arquivo(std::u16string_view nome) const {
    return U16((pasta_.Path() / Utf16ToUtf8(nome)).string());
  }

  // JanelasRelogio
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio(clock::ClockHost& turno,
                                                      ui::Application& app_janela) override {
    ++janelas_criadas;
    auto janela = std::make_unique<Janela>(turno, factory_, app_janela, janelas_liberadas);
    janela_atual = janela.get();
    return janela;
  }

  quelvar::testing::FakeApplication app;
  ui::Window principal{u"fmMain", 641, 480};
  ClockRow row;
  // What the turns reported since the last clear, in order.
  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  std::u16string panel;
  std::u16string banco_ = kBanco;
  int janelas_criadas = 0;
  // Told of each record the next turns store; none: not told.
  RegistrosAoVivo* ao_vivo = nullptr;
  // Called with the current clock window whenever a line arrives.
  std::function<void(clock::TfQuelVar*)> ao_importar;
  clock::TfQuelVar* janela_atual = nullptr;
  int janelas_liberadas = 0;
  sdk::simulator::Fleet& Frota() { return *fleet_; }
  db::Connection& Conexao() { return conexao_; }

 private:
  // A clock window that counts its release.
  class Janela : public clock::TfQuelVar {
   public:
    Janela(clock::ClockHost& host, sdk::RepSdkFactory& sdk, ui::Application& app, int& liberadas)
        : TfQuelVar(host, sdk, app), liberadas_(liberadas) {}
    ~Janela() override { ++liberadas_; }

   private:
    int& liberadas_;
  };

  // Keeps what the turn reported in the lists the tests read.
  void Recolhe() {
    log.insert(log.end(), turno_->log.begin(), turno_->log.end());
    statuses.insert(statuses.end(), turno_->statuses.begin(), turno_->statuses.end());
    if (!turno_->panel.empty()) panel = turno_->panel;
    turno_->log.clear();
    turno_->statuses.clear();
  }

  quelvar::testing::TempDir pasta_;
  db::Connection conexao_;
  std::u16string cpf_ = u"12345678909";
  ContextoPassagem contexto_;
  std::unique_ptr<quelvar::testing::TurnoTeste> turno_;
  std::shared_ptr<sdk::simulator::Fleet> fleet_ = std::make_shared<sdk::simulator::Fleet>();
  sdk::simulator::SimulatorFactory factory_{fleet_};
};

}  // namespace quelvar::collect::testing
