#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collect/TurnoRelogio.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "staff/EnviaColaboradores.h"
#include "support/FakeApplication.h"
#include "support/MockRepSdk.h"
#include "support/TempDir.h"
#include "support/TurnoTeste.h"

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

// The clock row and flags of the turn a test hands to the employee run.
struct DadosTurno {
  collect::ClockRow row;
  std::u16string vlidrep;  // the id per-clock tables are named with
  bool Comunicando = false;
  bool vlrep671 = false;
};

// An application database and an AFD database in a temporary folder, with
// the small part of the application schema that the employee
// synchronisation reads and writes, and the clock windows of its turns.
class StaffHost : public collect::JanelasRelogio {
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

  // JanelasRelogio
  std::unique_ptr<clock::TfQuelVar> NovaJanelaRelogio(clock::ClockHost& turno_janela,
                                                      ui::Application& app_janela) override {
    return std::make_unique<JanelaContada>(turno_janela, sdk_, app_janela, janelas);
  }

  db::Connection afd;  // the AFD database on a connection of its own, for set-up and checks
  db::Connection conexao;
  std::u16string banco_afd = u"halvoret_afd";
  std::u16string cpf = u"12345678909";
  DadosTurno turno;
  quelvar::testing::FakeApplication app;
  ui::Window principal{u"fmMain", 640, 480};
  std::vector<std::u16string> log;
  std::vector<std::u16string> statuses;
  ContagemJanelas janelas;

 private:
  sdk::RepSdkFactory& sdk_;
};

// The employee run of one turn built from host.turno; what the turn logs
// and the status texts it writes are appended to host.log and host.statuses.
inline void ExecutaEnvio(StaffHost& host) {
  collect::ClockRow row = host.turno.row;
  row.idrep = host.turno.vlidrep;
  const collect::ContextoPassagem contexto{host.banco_afd, host.cpf, &host.principal};
  quelvar::testing::TurnoTeste turno(row, contexto, host.conexao, host.app, host,
                                     /*status_no_banco=*/false);
  turno.Comunicando = host.turno.Comunicando;
  turno.vlrep671 = host.turno.vlrep671;
  staff::EnviaColaboradores(turno);
  host.log.insert(host.log.end(), turno.log.begin(), turno.log.end());
  host.statuses.insert(host.statuses.end(), turno.statuses.begin(), turno.statuses.end());
}

}  // namespace quelvar::staff::testing
