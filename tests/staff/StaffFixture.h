#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collect/PassHost.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"
#include "support/TempDir.h"

namespace quelvar::staff::testing {

// How many clock windows exist now, and the most that ever existed at once.
struct ContagemJanelas {
  int criadas = 0;
  int vivas = 0;
  int max_vivas = 0;
};

class JanelaContada : public clock::TfQuelVar {
 public:
  JanelaContada(clock::ClockHost& host, sdk::RepSdkFactory& sdk, ui::Application& app,
                ContagemJanelas& contagem)
      : TfQuelVar(host, sdk, app), contagem_(contagem) {
    ++contagem_.criadas;
    contagem_.max_vivas = std::max(contagem_.max_vivas, ++contagem_.vivas);
  }
  ~JanelaContada() override { --contagem_.vivas; }

 private:
  ContagemJanelas& contagem_;
};

// A text as an SQL literal, quotes doubled.
inline std::u16string Literal(const std::u16string& texto) {
  std::u16string literal = u"'";
  for (char16_t c : texto) {
    literal += c;
    if (c == u'\'') literal += c;
  }
  return literal + u"'";
}

// Runs a statement on a connection; for fixtures and checks.
inline void Executa(db::Connection& conexao, const std::u16string& sql) {
  db::Query query(conexao);
  query.SQL.Add(sql);
  query.ExecSQL();
}

// The text of the first column of every row a query yields, "-" for null.
inline std::vector<std::u16string> Coluna(db::Connection& conexao, const std::u16string& sql) {
  db::Query query(conexao);
  query.SQL.Add(sql);
  query.Open();
  std::vector<std::u16string> valores;
  for (; !query.Eof(); query.Next()) {
    const db::Field campo = query.FieldByName(u"v");
    valores.push_back(campo.IsNull() ? u"-" : campo.AsString());
  }
  return valores;
}

// A main window over an application database and an AFD database in a
// temporary folder, with the small part of the application schema that the
// employee synchronisation reads and writes.
class StaffHost : public collect::PassHost {
 public:
  // With `esquema`, both databases are created empty in `pasta` with the
  // tables below; without, the databases already there are used as they are.
  StaffHost(const std::filesystem::path& pasta, sdk::RepSdkFactory& sdk, bool esquema = true)
      : sdk_(sdk) {
    if (esquema) {
      // An empty file is an empty database; the backend opens, never creates.
      std::ofstream{pasta / "halvoret_afd.db"};
      std::ofstream{pasta / "aplicacao.db"};
    }
    afd.Settings.Protocol = u"sqlite";
    afd.Settings.Database = (pasta / "halvoret_afd.db").u16string();
    afd.Connect();
    conexao.Settings.Protocol = u"sqlite";
    conexao.Settings.Database = (pasta / "aplicacao.db").u16string();
    conexao.Connect();

    turno.row = {.idempresa = 1,
                 .idunidade = 1,
                 .idrep = u"00014003750012345",
                 .descricao = u"Recepção",
                 .ip = u"192.168.0.101",
                 .portaip = 3000};
    turno.vlidrep = turno.row.idrep;
    turno.Comunicando = true;
    if (!esquema) return;

    for (const char16_t* sql : {
             u"create table tbcolaborador (idempresa integer, idunidade integer, "
             u"idcolaborador integer, cpf varchar(14), pis varchar(14), nome varchar(100))",
             u"create table tbcolaboradorbiometria (idempresa integer, pis varchar(14), "
             u"codigobiometria varchar(20), usadigital varchar(1), idcracha varchar(20), "
             u"senharep varchar(10))",
             u"create table tbcontrole (idempresa integer, idunidade integer, "
             u"idcolaborador integer)",
             u"create table tbcolabrep (idempresa integer, idrep varchar(17), pis varchar(14), "
             u"autorizado varchar(1), datahora datetime, primary key (idempresa, idrep, pis))",
         }) {
      Executa(conexao, sql);
    }
    CriaFila(turno.row.idrep);
  }

  // The queue and history tables of a clock, in the AFD database.
  void CriaFila(const std::u16string& idrep) {
    Executa(afd, u"create table tbenviorep_" + idrep +
                     u" (pis varchar(14), enviar varchar(1), estanorep varchar(1), "
                     u"repcolaborador varchar(1), filtrorep varchar(1), gruporep varchar(1))");
    Executa(afd, u"create table tbhstoperacao_" + idrep +
                     u" (idempresa integer, pis varchar(14), operacao varchar(10), "
                     u"datahora datetime, retorno varchar(100), origem varchar(100))");
  }

  // An employee of company 1 with badge and password.
  void Colaborador(const std::u16string& pis, const std::u16string& nome,
                   const std::u16string& cpf = u"123.456.789-09", int idempresa = 1) {
    const std::u16string empresa = ToU16(idempresa);
    Executa(conexao, u"insert into tbcolaborador values (" + empresa + u", 1, 1, " + Literal(cpf) +
                         u", " + Literal(pis) + u", " + Literal(nome) + u")");
    Executa(conexao, u"insert into tbcolaboradorbiometria values (" + empresa + u", " +
                         Literal(pis) + u", 'B1', 'S', '1001', '12')");
  }

  // A queue row: pending, with the given estanorep (null for "-") and one flag.
  void Fila(const std::u16string& pis, const std::u16string& estanorep, bool atribuido,
            const std::u16string& enviar = u"S") {
    const std::u16string esta = estanorep == u"-" ? u"null" : Literal(estanorep);
    const std::u16string flag = atribuido ? u"'S'" : u"'N'";
    Executa(afd, u"insert into tbenviorep_" + turno.row.idrep + u" values (" + Literal(pis) +
                     u", " + Literal(enviar) + u", " + esta + u", " + flag + u", 'N', null)");
  }

  // PassHost
  db::Connection& ConexaoBD() override { return conexao; }
  const std::u16string& BancoAFD() const override { return banco_afd; }
  const std::u16string& vlCPF() const override { return cpf; }
  collect::ClockTurn& Turno() override { return turno; }
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio() override {
    return std::make_unique<JanelaContada>(*this, sdk_, app, janelas);
  }
  const ui::Window& JanelaPrincipal() const override { return principal; }
  ui::Application& App() override { return app; }
  void Gravalog(std::u16string_view entrada) override { log.emplace_back(entrada); }
  void AtualizaStatus(std::u16string_view status) override { statuses.emplace_back(status); }
  bool ImportaAfd(std::u16string_view) override { return true; }
  void MostraStatus(std::u16string_view) override {}

  db::Connection afd;  // the AFD database on a connection of its own, for set-up and checks
  db::Connection conexao;
  std::u16string banco_afd = u"halvoret_afd";
  std::u16string cpf = u"12345678909";
  collect::ClockTurn turno;
  quelvar::testing::FakeApplication app;
  ui::Window principal{u"fmMain", 640, 480};
  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  ContagemJanelas janelas;

 private:
  sdk::RepSdkFactory& sdk_;
};

}  // namespace quelvar::staff::testing
