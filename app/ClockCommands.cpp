// `quelvar clock ...`: the clock window's further operations for
// administrators at a terminal or in a script.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <stdexcept>

#include "ClockCommands.h"
#include "ClockSession.h"
#include "CommandRegistry.h"
#include "clock/ConverteInteiro.h"
#include "common/Utf.h"

namespace quelvar::app {
namespace {

// Help footer of `clock`, `templates` and every leaf command. Its statuses 0 to 3 must stay in
// step with kExitOk to kExitCheckFailed in ClockSession.h.
constexpr const char* kExitStatuses =
    "Exit status: 0 when the clock operation succeeded; 1 when it failed (the clock's answer "
    "is printed on stderr); 2 when it could not run (unusable SDK in SISTEMA.INI, --rep not "
    "found or its database unreadable, unreadable or malformed file, output not written); 3 when "
    "the clock took templates to import or "
    "delete but its template list afterwards disagrees; 100 or more for a wrong command line.";

// Accepts exactly 11 ASCII digits and does not check the check digits. "123.456.789-09" and an
// empty value are both rejected. An empty return string means the value passed.
const CLI::Validator kCpf(
    [](std::string& valor) -> std::string {
      const bool ok =
          valor.size() == 11 && valor.find_first_not_of("0123456789") == std::string::npos;
      return ok ? std::string()
                : "um CPF (ou PIS) tem 11 algarismos, sem pontos nem traço: " + valor;
    },
    "");

// Validates with the same clock::ConverteInteiro the clock code uses, then discards the converted
// number. The value stays text in ClockOptions::type. Only std::invalid_argument is turned into a
// message.
const CLI::Validator kInteiro(
    [](std::string& valor) -> std::string {
      try {
        clock::ConverteInteiro(Utf8ToUtf16(valor));
        return {};
      } catch (const std::invalid_argument&) {
        return "não é um número inteiro: " + valor;
      }
    },
    "");

// Every command gets its own --ip, --port and --rep, all bound to the one shared ClockAddress.
// This works because a single leaf command is parsed per run.
void AddAddress(CLI::App* command, ClockAddress& address) {
  CLI::Option* ip =
      command->add_option("--ip", address.ip, "Network address of the clock")
          ->type_name("IP")
          ->check([](const std::string& valor) {
            // Rejects only an empty value or one containing whitespace. The form of the address is
            // left for the clock connection to reject.
            return valor.empty() || valor.find_first_of(" \t\r\n") != std::string::npos
                       ? std::string("um endereço sem espaços é necessário")
                       : std::string();
          });
  // Port 0, the default of ClockAddress::port, cannot be given, so a parsed --port is always 1 to
  // 65535.
  CLI::Option* port = command->add_option("--port", address.port, "Communication port of the clock")
                          ->type_name("N")
                          ->check(CLI::Range(1, 65535));
  CLI::Option* rep =
      command
          ->add_option("--rep", address.idrep,
                       "The clock registered under this idrep in the clock list (tbrep) of the "
                       "settings' database, instead of --ip and --port")
          ->type_name("IDREP")
          ->excludes(ip)
          ->excludes(port);
  command->parse_complete_callback([ip, port, rep] {
    if (rep->count() == 0 && (ip->count() == 0 || port->count() == 0)) {
      throw CLI::ValidationError("informe o relógio com --ip e --port, ou com --rep");
    }
  });
}

void AddJson(CLI::App* command, bool& json) {
  command->add_flag("--json", json, "Print JSON for scripts instead of readable lines");
}

// Pairs a leaf command with what to run when it was the one parsed.
struct Escolha {
  CLI::App* command = nullptr;
  std::function<int(ClockSession&)> run;
};

// `options` and `escolhas` are shared pointers because the bound options and the lambdas stored in
// `run` outlive Setup. `context` is captured by reference, so it must outlive `run`.
CLI::App* Setup(CLI::App& app, CommandContext& context, std::function<int()>& run) {
  auto options = std::make_shared<ClockOptions>();
  auto escolhas = std::make_shared<std::vector<Escolha>>();
  ClockOptions& o = *options;

  CLI::App* clock = app.add_subcommand(
      "clock",
      "Talk to one clock: read its identification, configuration, employer and employees, "
      "write its employer, move fingerprint templates. The clock is named by --ip and --port, "
      "or by --rep with its idrep in the clock list. Uses the SDK and the operator CPF "
      "(cpfpadrao) of SISTEMA.INI in the settings folder (--dir, before or after the "
      "command; see --help of quelvar for the folder taken without it).");
  // A positive count demands exactly one subcommand, so a bare `quelvar clock` is a command-line
  // error.
  clock->require_subcommand(1);
  clock->footer(kExitStatuses);

  // The four read commands differ only in name, description and the Run function. Each also gets
  // --json.
  const auto leitura = [&](const char* name, const char* description, auto run_it) {
    CLI::App* command = clock->add_subcommand(name, description);
    AddAddress(command, o.address);
    AddJson(command, o.json);
    command->footer(kExitStatuses);
    escolhas->push_back({command, run_it});
  };
  leitura("info",
          "Print the clock's firmware version, fingerprint reader, status and serial number",
          [options](ClockSession& s) { return RunInfo(s, *options); });
  leitura("config", "Print the clock's 33 configuration values (passwords included, in plain text)",
          [options](ClockSession& s) { return RunConfig(s, *options); });
  leitura("employer", "Print the employer data stored in the clock",
          [options](ClockSession& s) { return RunEmployer(s, *options); });
  leitura("employees", "Print the employees the clock holds, as a table",
          [options](ClockSession& s) { return RunEmployees(s, *options); });

  // set-employer takes no --json, and each of its fields is passed to the clock as given.
  CLI::App* set_employer = clock->add_subcommand(
      "set-employer", "Write the employer data into the clock (texts go as given)");
  AddAddress(set_employer, o.address);
  set_employer->add_option("--name", o.name, "Company name")->required();
  set_employer->add_option("--place", o.place, "Work place text")->required();
  set_employer
      ->add_option("--type", o.type,
                   "Identifier type of --document, an integer as the clock defines it (the "
                   "simulator: 1 for a CNPJ, 2 for a CPF)")
      ->required()
      ->type_name("INTEGER")
      ->check(kInteiro);
  set_employer->add_option("--document", o.document, "The employer's CNPJ or CPF")->required();
  set_employer->add_option("--cei", o.cei, "The employer's CEI (sent as \"0\" when empty)");
  set_employer->footer(kExitStatuses);
  escolhas->push_back(
      {set_employer, [options](ClockSession& s) { return RunSetEmployer(s, *options); }});

  CLI::App* templates = clock->add_subcommand(
      "templates", "Fingerprint templates: list, export to a file, delete, import from a file");
  templates->require_subcommand(1);
  templates->footer(kExitStatuses);

  CLI::App* list =
      templates->add_subcommand("list", "Print the CPFs the clock holds templates for");
  AddAddress(list, o.address);
  AddJson(list, o.json);
  escolhas->push_back({list, [options](ClockSession& s) { return RunTemplatesList(s, *options); }});

  CLI::App* exporta = templates->add_subcommand(
      "export",
      "Write the templates of the given CPFs (or of every CPF the clock lists) to a file of "
      "template records, one per line, for `templates import`");
  AddAddress(exporta, o.address);
  exporta->add_option("--cpf", o.cpfs, "A CPF whose templates to export (repeatable)")
      ->check(kCpf)
      ->type_name("CPF");
  exporta->add_option("--output,-o", o.file, "The file to write; - for the standard output")
      ->required()
      ->type_name("FILE");
  exporta->footer(kExitStatuses);
  escolhas->push_back(
      {exporta, [options](ClockSession& s) { return RunTemplatesExport(s, *options); }});

  CLI::App* exclui = templates->add_subcommand(
      "delete", "Delete the templates of the given CPFs, or with --all of every listed CPF");
  AddAddress(exclui, o.address);
  // The group requires exactly one of its options. Repeated --cpf counts once, so "--cpf A --cpf
  // B" passes, while "--cpf A --all" or neither is rejected.
  CLI::Option_group* alvo =
      exclui->add_option_group("target", "Whose templates to delete: --cpf or --all");
  alvo->add_option("--cpf", o.cpfs, "A CPF whose templates to delete (repeatable)")
      ->check(kCpf)
      ->type_name("CPF");
  alvo->add_flag("--all", o.all, "Delete the templates of every CPF the clock lists");
  alvo->require_option(1);
  exclui->footer(kExitStatuses);
  escolhas->push_back(
      {exclui, [options](ClockSession& s) { return RunTemplatesDelete(s, *options); }});

  CLI::App* importa = templates->add_subcommand(
      "import",
      "Send the template records of a file (as `templates export` writes it) to the clock, "
      "then check that the clock lists every CPF of the file");
  AddAddress(importa, o.address);
  importa->add_option("--input,-i", o.file, "The file to read; - for the standard input")
      ->required()
      ->type_name("FILE");
  importa->footer(kExitStatuses);
  escolhas->push_back(
      {importa, [options](ClockSession& s) { return RunTemplatesImport(s, *options); }});

  // Finds the one leaf command that was parsed and only then builds the ClockSession. This reads
  // the settings, resolves --rep and selects the SDK. Any std::exception, from that setup or from
  // the Run function, is printed and gives status 2.
  run = [&context, options, escolhas]() -> int {
    for (const auto& escolha : *escolhas) {
      if (!escolha.command->parsed()) continue;
      try {
        ClockSession session(context.settings_folder, options->address);
        return escolha.run(session);
      } catch (const std::exception& erro) {
        std::cerr << "quelvar: " << erro.what() << '\n';
        return kExitCannotRun;
      }
    }
    // Reached only if no leaf command was parsed, which the require_subcommand calls above rule
    // out.
    return kExitCannotRun;
  };
  return clock;
}

const CommandRegistration kRegistration{Command{Setup}};

}  // namespace
}  // namespace quelvar::app
