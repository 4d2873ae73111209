// `quelvar check`: tries what a pass needs from the databases, with the
// current settings, and tells an administrator what works and the exact error
// of what does not. Exit status 0 only when a pass could run.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>

#include "CommandRegistry.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"
#include "external/database/odbc/OdbcConnectionString.h"
#include "external/database/odbc/OdbcDrivers.h"
#include "host/CatalogueProbes.h"
#include "host/ListaRelogios.h"
#include "host/Settings.h"

namespace quelvar::app {
namespace {

void Print(std::u16string_view line) {
  std::cout << Utf16ToUtf8(line) << '\n' << std::flush;
}

std::u16string Lower(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

std::int64_t Count(db::Connection& connection, const std::u16string& sql) {
  db::Query query(connection);
  query.SQL.Add(sql);
  query.Open();
  return query.FieldByName(u"n").AsInteger();
}

int RunCheck(const CommandContext& context) {
  const std::filesystem::path ini_path = context.settings_folder / host::kArquivoIni;
  const host::ConnectionConfig config = host::ReadConnectionConfig(
      host::SettingsFile(context.settings_folder), context.settings_folder);
  const db::ConnectionSettings& settings = config.conexao;

  Print(u"Configurações: " + Utf8ToUtf16(ini_path.string()) +
        (std::filesystem::exists(ini_path) ? u"" : u" (ausente: valores padrão)"));
  Print(u"Protocolo: " + settings.Protocol);
  const std::u16string protocol = Lower(settings.Protocol);
  if (protocol == u"ado" || protocol == u"odbc") {
    try {
      Print(u"Cadeia ODBC: " +
            db::MaskPassword(db::OdbcConnectionStringOf(settings, db::odbc::DriverFor(settings))));
    } catch (const db::DatabaseError& e) {
      Print(u"Cadeia ODBC: ERRO: " + MessageOf(e));  // Connect below reports it too
    }
  }

  db::Connection connection;
  connection.Settings = settings;
  try {
    connection.Connect();
  } catch (const std::exception& e) {
    Print(u"Conexão: ERRO: " + MessageOf(e));
    Print(u"A passagem não pode ser executada.");
    return 1;
  }
  const std::u16string dbms = connection.Current().DbmsDescription();
  Print(u"Conexão: OK, " + dbms);

  bool ok = true;
  auto step = [&](std::u16string_view label, auto action) {
    try {
      Print(std::u16string(label) + u": " + action());
    } catch (const std::exception& e) {
      Print(std::u16string(label) + u": ERRO: " + MessageOf(e));
      ok = false;
    }
  };

  step(u"tbrep", [&] {
    db::Query relogios(connection);
    host::EscreveListaRelogios(relogios);
    relogios.Open();
    return u"OK, " + ToU16(static_cast<long long>(relogios.RecordCount())) +
           u" relógio(s) a visitar na passagem";
  });

  step(u"Banco AFD " + config.BancoAFD, [&] {
    const std::u16string probe = host::AfdTablesProbe(dbms, config.BancoAFD);
    return u"OK, " + ToU16(Count(connection, probe)) + u" tabela(s)";
  });
  step(u"spImportaAfd", [&]() -> std::u16string {
    if (Count(connection, host::ImportProcedureProbe(dbms)) == 0) {
      throw db::DatabaseError("procedimento não encontrado no banco da aplicação");
    }
    return u"OK";
  });

  Print(ok ? u"A passagem pode ser executada." : u"A passagem não pode ser executada.");
  return ok ? 0 : 1;
}

const CommandRegistration kCheck{
    Command{[](CLI::App& app, CommandContext& context, std::function<int()>& run) {
      CLI::App* command = app.add_subcommand(
          "check",
          "Open the database connection with the current settings and report the DBMS, the "
          "clock list, the AFD database and spImportaAfd; exit 0 only when a pass could run");
      run = [&context] { return RunCheck(context); };
      return command;
    }}};

}  // namespace
}  // namespace quelvar::app
