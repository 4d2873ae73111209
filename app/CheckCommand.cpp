// `quelvar check`: tries what a pass needs, from the settings file through
// the databases to (with --relogios) the clocks themselves, and tells an
// administrator what works and the exact error of what does not. Exit status
// 0 when a pass could succeed, kRelogiosSemResposta when it could but some
// clocks did not answer as registered, 1 when it could not.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "CheckSettings.h"
#include "ClockSession.h"
#include "CommandRegistry.h"
#include "clock/LeTag.h"
#include "collect/IdentificadorSeguro.h"
#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/DatabaseError.h"
#include "external/database/Query.h"
#include "external/database/odbc/OdbcConnectionString.h"
#include "external/database/odbc/OdbcDrivers.h"
#include "host/CatalogueProbes.h"
#include "host/pass/ListaRelogios.h"
#include "host/settings/Settings.h"
#include "staff/Texto.h"

namespace quelvar::app {
namespace {

// One clock offline among many does not stop a pass: a script must tell that
// apart from settings or a database that stop every clock. 2, as `--once`
// exits when a clock failed in the pass.
constexpr int kRelogiosSemResposta = 2;

void Print(std::u16string_view line) {
  std::cout << Utf16ToUtf8(line) << '\n' << std::flush;
}

// The lines of the check: printed as they come, or gathered for --json.
class Report {
 public:
  explicit Report(bool json) : json_(json) {}
  // A line as the check has always printed it: "label: text".
  void Line(std::u16string_view label, std::u16string_view text, bool ok = true) {
    if (json_) {
      items_.push_back({std::u16string(label),
                        ok ? CheckItem::Result::kOk : CheckItem::Result::kError,
                        std::u16string(text)});
    } else {
      Print(std::u16string(label) + u": " + std::u16string(text));
    }
  }
  // Returns false for a problem.
  bool Add(const CheckItem& item) {
    using Result = CheckItem::Result;
    if (json_) {
      items_.push_back(item);
    } else if (item.result == Result::kError) {
      Print(item.item + u": ERRO: " + item.text);
    } else if (item.result == Result::kWarning) {
      Print(item.item + u": AVISO: " + item.text);
    } else if (item.result == Result::kOk) {
      Print(item.item + u": OK" + (item.text.empty() ? u"" : u", " + item.text));
    } else {
      Print(item.item + u": " + item.text);
    }
    return item.result != Result::kError;
  }
  // relogios_falhos: clocks that did not answer as registered (with --relogios).
  int Finish(bool ok, int relogios_falhos = 0) {
    const std::u16string verdict =
        !ok                   ? u"A passagem não pode ser executada."
        : relogios_falhos > 0 ? u"A passagem pode ser executada, mas " + ToU16(relogios_falhos) +
                                    u" relógio(s) não responderam como cadastrados e falharão nela."
                              : u"A passagem pode ser executada.";
    const int status = !ok ? 1 : relogios_falhos > 0 ? kRelogiosSemResposta : 0;
    if (!json_) {
      Print(verdict);
    } else {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const auto& item : items_) {
        const char* result = item.result == CheckItem::Result::kError     ? "erro"
                             : item.result == CheckItem::Result::kWarning ? "aviso"
                             : item.result == CheckItem::Result::kOk      ? "ok"
                                                                          : "info";
        list.push_back({{"item", Utf16ToUtf8(item.item)},
                        {"resultado", result},
                        {"texto", Utf16ToUtf8(item.text)}});
      }
      nlohmann::ordered_json json{{"pode_executar", ok},
                                  {"relogios_sem_resposta", relogios_falhos},
                                  {"conclusao", Utf16ToUtf8(verdict)},
                                  {"itens", list}};
      std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
                << std::flush;
    }
    return status;
  }

 private:
  bool json_;
  std::vector<CheckItem> items_;
};

struct ClockRow {
  std::u16string idrep;
  std::u16string descricao;
  std::string ip;
  std::int32_t porta = 0;
};

std::vector<ClockRow> ActiveClocks(db::Connection& connection) {
  db::Query relogios(connection);
  host::EscreveListaRelogios(relogios);
  relogios.Open();
  std::vector<ClockRow> rows;
  for (; !relogios.Eof(); relogios.Next()) {
    rows.push_back({relogios.FieldByName(u"idrep").AsString(),
                    relogios.FieldByName(u"descricao").AsString(),
                    Utf16ToUtf8(relogios.FieldByName(u"ip").AsString()),
                    static_cast<std::int32_t>(relogios.FieldByName(u"portaip").AsInteger())});
  }
  return rows;
}

// Each clock's employee queue, which the pass reads after every collection.
bool CheckQueueTables(db::Connection& connection, const std::u16string& banco_afd,
                      const std::vector<ClockRow>& clocks, Report& report) {
  bool ok = true;
  for (const auto& clock : clocks) {
    const std::u16string id = staff::Apara(clock.idrep);
    const std::u16string label = u"Fila de envio " + clock.idrep;
    if (!collect::IdentificadorSeguro(id)) {
      ok = report.Add({label, CheckItem::Result::kError,
                       u"o idrep cadastrado não serve como nome de tabela: corrija-o em tbrep"}) &&
           ok;
      continue;
    }
    try {
      db::Query query(connection);
      query.SQL.Add(u"select count(*) as n from " + banco_afd + u".dbo.tbenviorep_" + id);
      query.Open();
      report.Add({label, CheckItem::Result::kOk,
                  ToU16(query.FieldByName(u"n").AsInteger()) + u" linha(s)"});
    } catch (const std::exception& e) {
      // The pass goes on without this clock's employees.
      report.Add({label, CheckItem::Result::kWarning,
                  MessageOf(e) + u". Sem ela a passagem registra \"Falha ao preparar lista de "
                                 u"colaboradores\" e não envia colaboradores a este relógio"});
    }
  }
  return ok;
}

// Asks every clock who it is, as the pass does before collecting. A clock
// that does not answer as registered fails its own turn only: a warning, and
// the number of such clocks is returned. An SDK that cannot be used stops
// every clock: an error, and ok becomes false.
int CheckClocks(const std::filesystem::path& folder, const std::vector<ClockRow>& clocks,
                Report& report, bool& ok) {
  // Without a usable SDK every clock would repeat the same error.
  if (const std::string problem = host::SelectSdkFromSettings(folder).problem; !problem.empty()) {
    ok = report.Add({u"Relógios", CheckItem::Result::kError,
                     u"não consultados, o SDK não pode ser usado: " + U16(problem)}) &&
         ok;
    return 0;
  }
  int falhos = 0;
  auto falha = [&](const std::u16string& label, const std::u16string& texto) {
    report.Add({label, CheckItem::Result::kWarning, texto});
    ++falhos;
  };
  for (const auto& clock : clocks) {
    const std::u16string label = u"Relógio " + clock.idrep + u" - " + clock.descricao;
    try {
      ClockSession session(folder, {clock.ip, clock.porta, {}});
      if (!session.Executa(&clock::TfQuelVar::SolicitaInformacaoRep)) {
        falha(label,
              u"sem identificação em " + U16(session.Where()) + u": " + session.Janela().Resultado);
        continue;
      }
      const std::u16string serie = clock::LeTag(session.Janela().Resultado, u"NumSerieRep");
      if (serie != clock.idrep) {
        falha(label, u"em " + U16(session.Where()) + u" responde o número de série " + serie +
                         u": corrija o idrep ou o endereço em tbrep");
      } else {
        report.Add({label, CheckItem::Result::kOk, u"identificado em " + U16(session.Where())});
      }
    } catch (const std::exception& e) {
      falha(label, MessageOf(e));
    }
  }
  return falhos;
}

std::int64_t Count(db::Connection& connection, const std::u16string& sql) {
  db::Query query(connection);
  query.SQL.Add(sql);
  query.Open();
  return query.FieldByName(u"n").AsInteger();
}

int RunCheck(const CommandContext& context, bool json, bool relogios) {
  const std::filesystem::path ini_path = context.settings_folder / host::kArquivoIni;
  const host::ConnectionConfig config = host::ReadConnectionConfig(
      host::SettingsFile(context.settings_folder), context.settings_folder);
  const db::ConnectionSettings& settings = config.conexao;
  Report report(json);

  report.Line(u"Configurações",
              Utf8ToUtf16(ini_path.string()) +
                  (std::filesystem::exists(ini_path) ? u"" : u" (ausente: valores padrão)"));
  bool ok = true;
  for (const auto& item : CheckSettingsFile(context.settings_folder)) {
    ok = report.Add(item) && ok;
  }
  report.Line(u"Protocolo", settings.Protocol);
  const std::u16string protocol = AsciiLower(settings.Protocol);
  if (protocol == u"ado" || protocol == u"odbc") {
    try {
      report.Line(u"Cadeia ODBC", db::MaskPassword(db::OdbcConnectionStringOf(
                                      settings, db::odbc::DriverFor(settings))));
    } catch (const db::DatabaseError& e) {
      // Connect below reports it too.
      report.Line(u"Cadeia ODBC", u"ERRO: " + MessageOf(e), false);
    }
  }

  db::Connection connection;
  connection.Settings = settings;
  try {
    connection.Connect();
  } catch (const std::exception& e) {
    report.Line(u"Conexão", u"ERRO: " + MessageOf(e), false);
    return report.Finish(false);
  }
  const std::u16string dbms = connection.Current().DbmsDescription();
  report.Line(u"Conexão", u"OK, " + dbms);

  auto step = [&](std::u16string_view label, auto action) {
    try {
      report.Line(label, action());
    } catch (const std::exception& e) {
      report.Line(label, u"ERRO: " + MessageOf(e), false);
      ok = false;
    }
  };

  std::vector<ClockRow> clocks;
  step(u"tbrep", [&] {
    clocks = ActiveClocks(connection);
    return u"OK, " + ToU16(static_cast<long long>(clocks.size())) +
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
  if (collect::IdentificadorSeguro(config.BancoAFD)) {
    ok = CheckQueueTables(connection, config.BancoAFD, clocks, report) && ok;
  }
  connection.Disconnect();
  const int relogios_falhos =
      relogios ? CheckClocks(context.settings_folder, clocks, report, ok) : 0;
  return report.Finish(ok, relogios_falhos);
}

const CommandRegistration kCheck{
    Command{[](CLI::App& app, CommandContext& context, std::function<int()>& run) {
      CLI::App* command = app.add_subcommand(
          "check",
          "Check the whole chain with the current settings: SISTEMA.INI (every key of its "
          "[config] section: unknown names, values out of range or not used as written, the "
          "status page's port, Password's Base64, the alert command's program, the SDK and "
          "fleet file, cpfpadrao), the database "
          "connection, the clock list, the AFD database, spImportaAfd and each clock's queue "
          "table. Exit status: 0 when a pass could succeed, 2 when it could but some clocks "
          "did not answer as registered (--relogios), 1 when it could not");
      auto json = std::make_shared<bool>(false);
      auto relogios = std::make_shared<bool>(false);
      command->add_flag("--json", *json, "JSON for scripts");
      command->add_flag("--relogios", *relogios,
                        "Also ask each active clock for its identification and compare its "
                        "serial number with the registered idrep");
      run = [&context, json, relogios] { return RunCheck(context, *json, *relogios); };
      return command;
    }}};

}  // namespace
}  // namespace quelvar::app
