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
#include "collect/PassHost.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "external/sdk/simulator/Fleet.h"
#include "support/FakeApplication.h"
#include "support/TempDir.h"

namespace quelvar::collect::testing {

// An application database with the clock registry and an import procedure
// that records its calls, and an AFD database beside it: both SQLite files in
// a fresh folder. The host runs the collection over them with simulated
// clocks, as the main window does in a pass.
class AmbienteColeta : public PassHost {
 public:
  static constexpr char16_t kBanco[] = u"halvoret_afd";

  AmbienteColeta() {
    // Empty files are empty databases; the backend opens, never creates.
    std::ofstream{pasta_.Path() / "halvoret_afd.db"};
    std::ofstream{pasta_.Path() / "aplicacao.db"};
    conexao_.Settings.Protocol = u"sqlite";
    conexao_.Settings.Database = Arquivo(u"aplicacao.db");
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

  // Puts a clock into the registry and the fleet and makes it the current
  // turn's clock.
  std::shared_ptr<sdk::simulator::SimulatedClock> Relogio(std::u16string idrep,
                                                          std::u16string serie,
                                                          std::u16string firmware = u"5.02",
                                                          std::u16string ip = u"10.0.0.1") {
    Sql(u"insert into tbrep (idrep) values ('" + idrep + u"')");
    Turno() = {};
    turno_.row = {1, 2, idrep, u"Recepção", ip, 3000};
    turno_.vlidrep = idrep;
    return fleet_->Add(ip, 3000, std::move(serie), std::move(firmware));
  }

  // One pass's turn on the current clock.
  void Passo() {
    turno_.Comunicando = false;
    ColetaRelogio(*this);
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
    return Coluna(u"select conteudo from " + banco_ + u".dbo.tbafd_" + idrep + u" order by nsr",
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

  // PassHost
  void Gravalog(std::u16string_view entrada) override { log.emplace_back(entrada); }
  void AtualizaStatus(std::u16string_view status) override {
    statuses.emplace_back(status);
    db::Query qyExecSQL(conexao_);
    qyExecSQL.SQL.Add(u"update tbrep set dhultimostatus = getdate(), ultimostatus = :pstatus");
    qyExecSQL.SQL.Add(u"where idrep = :pidrep");
    qyExecSQL.ParamText(u"pstatus", std::u16string(status));
    qyExecSQL.ParamText(u"pidrep", turno_.row.idrep);
    qyExecSQL.ExecSQL();
  }
  bool ImportaAfd(std::u16string_view linha) override {
    if (ao_importar) ao_importar(janela_atual);
    return collect::ImportaAfd(*this, linha) != DestinoLinha::NaoGravada;
  }
  void MostraStatus(std::u16string_view texto) override { panel = texto; }
  db::Connection& ConexaoBD() override { return conexao_; }
  const std::u16string& BancoAFD() const override { return banco_; }
  const std::u16string& vlCPF() const override { return cpf_; }
  ClockTurn& Turno() override { return turno_; }
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio() override {
    ++janelas_criadas;
    auto janela = std::make_unique<Janela>(*this, factory_, app, janelas_liberadas);
    janela_atual = janela.get();
    return janela;
  }
  const ui::Window& JanelaPrincipal() const override { return principal; }
  ui::Application& App() override { return app; }

  quelvar::testing::FakeApplication app;
  ui::Window principal{u"fmMain", 641, 480};
  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  std::u16string panel;
  std::u16string banco_ = kBanco;
  int janelas_criadas = 0;
  // Called with the current clock window whenever a line arrives.
  std::function<void(clock::TfQuelVar*)> ao_importar;
  clock::TfQuelVar* janela_atual = nullptr;
  int janelas_liberadas = 0;
  sdk::simulator::Fleet& Frota() { return *fleet_; }

 private:
  // A clock window that counts its release.
  class Janela : public clock::TfQuelVar {
   public:
    Janela(ClockHost& host, sdk::RepSdkFactory& sdk, ui::Application& app, int& liberadas)
        : TfQuelVar(host, sdk, app), liberadas_(liberadas) {}
    ~Janela() override { ++liberadas_; }

   private:
    int& liberadas_;
  };

  quelvar::testing::TempDir pasta_;
  db::Connection conexao_;
  std::u16string cpf_ = u"12345678909";
  ClockTurn turno_;
  std::shared_ptr<sdk::simulator::Fleet> fleet_ = std::make_shared<sdk::simulator::Fleet>();
  sdk::simulator::SimulatorFactory factory_{fleet_};
};

}  // namespace quelvar::collect::testing
