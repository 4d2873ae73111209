// `quelvar status`: the health of every active clock as the passes left it,
// for an administrator (a table) or a script (--json). Exit status 0 when no
// clock needs attention, 2 when one is failing or has lost records, 1 when
// the database cannot be read.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "CommandRegistry.h"
#include "common/Utf.h"
#include "health/StatusRender.h"
#include "host/SituacaoRelogios.h"
#include "host/log/LogLine.h"
#include "host/settings/Settings.h"

namespace quelvar::app {
namespace {

// A text from a clock or the database, written out as the log writes it: a
// line feed must not break the row, an escape sequence must not reach the
// terminal.
std::string Shown(std::u16string_view text) {
  return Utf16ToUtf8(host::EscapeControlCharacters(text));
}

// Pads to a width in characters, not bytes, so accented descriptions align;
// control characters are escaped before the cut, so the row stays one line.
std::string Column(std::u16string_view text, size_t width) {
  std::u16string padded = host::EscapeControlCharacters(text).substr(0, width);
  if (padded.size() < width) padded.append(width - padded.size(), u' ');
  return Utf16ToUtf8(padded) + "  ";
}

void PrintTable(const health::StatusSnapshot& snapshot) {
  std::cout << Column(u"Estado", 18) << Column(u"Relógio", 17) << Column(u"Descrição", 20)
            << Column(u"Último sucesso", 19) << Column(u"Falhas", 6) << Column(u"Hoje", 6)
            << Column(u"Maior NSR", 9) << Column(u"Aguard.", 7) << "Perdidos\n";
  for (const auto& r : snapshot.relogios) {
    const health::ClockHealth& s = r.saude;
    std::cout << Column(health::ClockStateLabel(r.estado), 18) << Column(s.idrep, 17)
              << Column(s.descricao, 20)
              << Column(s.ultimo_sucesso.empty() ? u"nunca" : s.ultimo_sucesso, 19)
              << Column(ToU16(s.falhas_seguidas), 6) << Column(ToU16(s.registros_hoje), 6)
              << Column(ToU16(s.maior_nsr), 9) << Column(ToU16(s.aguardando), 7) << s.perdidos
              << '\n';
    if (r.atrasado) {
      std::cout << "    " << Shown(health::OverdueText(s)) << '\n';
    } else if (s.falhas_seguidas > 0 && !s.ultima_falha.empty()) {
      std::cout << "    " << Shown(s.ultima_falha) << '\n';
    }
  }
}

int RunStatus(const CommandContext& context, bool json) {
  const host::ProfileFile ini = host::SettingsFile(context.settings_folder);
  const host::ConnectionConfig config = host::ReadConnectionConfig(ini, context.settings_folder);
  db::Connection connection;
  connection.Settings = config.conexao;
  health::StatusSnapshot snapshot;
  try {
    connection.Connect();
    snapshot = host::LeSituacaoRelogios(connection, config.BancoAFD, host::ReadFalhasAlerta(ini),
                                        host::ReadTempoSinc(ini));
  } catch (const std::exception& e) {
    std::cerr << "Falha ao ler a situação dos relógios: " << e.what() << '\n';
    return 1;
  }
  if (json) {
    std::cout << health::RenderJson(snapshot);
  } else {
    PrintTable(snapshot);
  }
  std::cout << std::flush;
  return health::NeedsAttention(snapshot) ? 2 : 0;
}

const CommandRegistration kStatus{
    Command{[](CLI::App& app, CommandContext& context, std::function<int()>& run) {
      CLI::App* command = app.add_subcommand(
          "status",
          "Print the health of every active clock (last success, failures in a row, records "
          "today, highest NSR, waiting and lost records); exit 0 when all is well, 2 when a "
          "clock has failed `falhasalerta` passes in a row or has lost records, 1 when the "
          "database cannot be read");
      auto json = std::make_shared<bool>(false);
      command->add_flag("--json", *json, "JSON for scripts, as the status page's /status.json");
      run = [&context, json] { return RunStatus(context, *json); };
      return command;
    }}};

}  // namespace
}  // namespace quelvar::app
