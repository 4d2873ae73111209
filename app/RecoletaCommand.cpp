// `quelvar recoleta`: asks one registered clock again for a range of NSRs and
// stores and imports those not stored yet, through the same path as a pass
// (the clock's lock, one transaction per record, the collection ledger), for
// an administrator who knows records are missing. Exit status 0 when every
// NSR of the range is stored now, 1 when some is not (the clock could not
// deliver it, did not answer, or another instance is serving the clock), 2
// when the re-fetch cannot run (settings, database, unknown clock, a range
// that starts past the NSR after the highest stored).

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CommandRegistry.h"
#include "StopSignals.h"
#include "collect/Recoleta.h"
#include "collect/TurnoRelogio.h"
#include "common/LocalTime.h"
#include "common/Utf.h"
#include "external/database/Connection.h"
#include "external/database/Query.h"
#include "host/log/LogLine.h"
#include "host/pass/FabricaTurnos.h"
#include "host/pass/ListaRelogios.h"
#include "host/settings/Settings.h"
#include "ui/ConsoleApplication.h"
#include "ui/EventLoop.h"
#include "ui/SystemClock.h"

namespace quelvar::app {
namespace {

constexpr int kTodosGravados = 0;
constexpr int kFaltamRegistros = 1;
constexpr int kNaoExecutada = 2;
// A range this long already takes hours against a real clock; a longer one is
// more likely a typing slip than a plan.
constexpr std::int64_t kMaiorFaixa = 100000;

struct Opcoes {
  std::string idrep;
  std::int64_t de = 0;
  std::int64_t ate = 0;
  bool json = false;
};

// Each line of the turn on stderr as it comes (stdout is the result's), and
// in the daily log file when the settings keep one, as a pass's lines are.
class LinhasNoTerminal : public collect::TurnoAoVivo {
 public:
  LinhasNoTerminal(std::filesystem::path pasta, bool arquivo)
      : pasta_(std::move(pasta)), arquivo_(arquivo) {}
  void Linha(const collect::LinhaTurno& linha) override {
    std::cerr << Utf16ToUtf8(host::FormatLogLine(linha.quando, linha.texto)) << '\n';
    if (arquivo_) host::AppendToLogFile(pasta_, linha.quando, linha.texto);
  }
  void Status(std::u16string_view) override {}

 private:
  std::filesystem::path pasta_;
  bool arquivo_;
};

void ImprimeTexto(const collect::ResultadoRecoleta& r, const collect::ResultadoTurno& turno) {
  for (const collect::NsrRecoletado& n : r.nsrs) {
    std::cout << Utf16ToUtf8(collect::Nsr9(n.nsr)) << ' '
              << Utf16ToUtf8(collect::NomeDestino(n.destino)) << '\n';
  }
  using collect::DestinoRegistro;
  std::cout << "Gravados: " << r.Conta(DestinoRegistro::Gravado)
            << ", já gravados: " << r.Conta(DestinoRegistro::JaGravado)
            << ", não coletados: " << static_cast<std::int64_t>(r.nsrs.size()) - r.Armazenados()
            << '\n';
  if (!turno.falha.empty()) std::cout << "Falha: " << Utf16ToUtf8(turno.falha) << '\n';
}

// inicio and fim: when the run asked the clock and when it ended, so a
// script can line the output up with the activity log.
void ImprimeJson(const Opcoes& o, const collect::ResultadoRecoleta& r,
                 const collect::ResultadoTurno& turno, std::chrono::system_clock::time_point inicio,
                 std::chrono::system_clock::time_point fim) {
  using collect::DestinoRegistro;
  nlohmann::ordered_json nsrs = nlohmann::ordered_json::array();
  for (const collect::NsrRecoletado& n : r.nsrs) {
    nsrs.push_back({{"nsr", n.nsr}, {"resultado", Utf16ToUtf8(collect::NomeDestino(n.destino))}});
  }
  const nlohmann::ordered_json saida = {
      {"idrep", o.idrep},
      {"de", o.de},
      {"ate", o.ate},
      {"inicio", Utf16ToUtf8(IsoLocalTime(inicio))},
      {"fim", Utf16ToUtf8(IsoLocalTime(fim))},
      {"reservado", r.reservado},
      {"identificado", r.identificado},
      {"interrompida", r.interrompida},
      {"gravados", r.Conta(DestinoRegistro::Gravado)},
      {"jaGravados", r.Conta(DestinoRegistro::JaGravado)},
      {"falha", Utf16ToUtf8(turno.falha)},
      {"nsrs", nsrs},
  };
  std::cout << saida.dump(2) << '\n';
}

bool TodosGravados(const Opcoes& o, const collect::ResultadoRecoleta& r) {
  if (static_cast<std::int64_t>(r.nsrs.size()) != o.ate - o.de + 1) return false;
  return r.Armazenados() == static_cast<std::int64_t>(r.nsrs.size());
}

int Executa(const CommandContext& context, const Opcoes& o) {
  if (o.de < 1 || o.ate < o.de || o.ate > 999999999) {
    std::cerr << "quelvar: faixa de NSR inválida: " << o.de << " a " << o.ate
              << " (de 1 a 999999999, --de não maior que --ate)\n";
    return kNaoExecutada;
  }
  if (o.ate - o.de + 1 > kMaiorFaixa) {
    std::cerr << "quelvar: faixa de NSR longa demais: " << o.ate - o.de + 1 << " NSRs (no máximo "
              << kMaiorFaixa << " por vez)\n";
    return kNaoExecutada;
  }
  const host::ProfileFile ini = host::SettingsFile(context.settings_folder);
  const host::ConnectionConfig config = host::ReadConnectionConfig(ini, context.settings_folder);
  sdk::SdkSelection sdk = host::SelectSdkFromSettings(context.settings_folder);
  if (!sdk.problem.empty() || !sdk.factory) {
    std::cerr << "quelvar: o SDK dos relógios não pode ser usado: " << sdk.problem << '\n';
    return kNaoExecutada;
  }

  db::Connection conexao;
  conexao.Settings = config.conexao;
  std::optional<collect::ClockRow> row;
  try {
    conexao.Connect();
    row = host::ProcuraRelogio(conexao, Utf8ToUtf16(o.idrep));
  } catch (const std::exception& e) {
    std::cerr << "quelvar: falha ao conectar no banco de dados: " << e.what() << '\n';
    return kNaoExecutada;
  }
  if (!row) {
    std::cerr << "quelvar: nenhum relógio ativo com o identificador " << o.idrep << '\n';
    return kNaoExecutada;
  }

  InstallStopSignals();
  ui::SystemClock relogio;
  ui::EventLoop laco(relogio);
  ui::ConsoleApplication app(relogio, laco);
  host::FabricaTurnos fabrica(std::move(sdk.factory));
  LinhasNoTerminal ao_vivo(context.settings_folder, config.ModoDebug);
  const collect::ContextoPassagem contexto{config.BancoAFD, host::ReadCpfPadrao(ini), nullptr};
  const std::unique_ptr<collect::TurnoRelogio> novo_turno =
      fabrica.Novo(*row, contexto, conexao, app, &ao_vivo);
  collect::TurnoRelogio& turno = *novo_turno;

  const auto inicio = std::chrono::system_clock::now();
  const collect::ResultadoRecoleta resultado =
      collect::Recoleta(turno, static_cast<std::int32_t>(o.de), static_cast<std::int32_t>(o.ate));
  if (o.json) {
    ImprimeJson(o, resultado, turno.Resultado(), inicio, std::chrono::system_clock::now());
  } else {
    ImprimeTexto(resultado, turno.Resultado());
  }
  std::cout << std::flush;
  if (resultado.faixa_recusada) return kNaoExecutada;
  return TodosGravados(o, resultado) ? kTodosGravados : kFaltamRegistros;
}

const CommandRegistration kRecoleta{Command{[](CLI::App& app, CommandContext& context,
                                               std::function<int()>& run) {
  CLI::App* command = app.add_subcommand(
      "recoleta",
      "Ask an active clock again for a range of NSRs and store and import those not "
      "stored yet, as a pass would (same lock, one transaction per record); print what "
      "became of each NSR");
  auto opcoes = std::make_shared<Opcoes>();
  command->add_option("--rep", opcoes->idrep, "The clock's id (idrep) as registered")->required();
  command->add_option("--de", opcoes->de, "First NSR of the range")->required();
  CLI::Option* ate =
      command->add_option("--ate", opcoes->ate, "Last NSR of the range (default: --de)");
  command->add_flag("--json", opcoes->json, "One JSON object, for scripts");
  command->footer(
      "Exit status: 0 every NSR of the range is stored now; 1 some is not (the clock could "
      "not deliver it, stopped answering, or another instance is serving it); 2 the "
      "re-fetch could not run (settings, database, no such active clock, bad range, a "
      "range that starts past the NSR after the highest stored, which the passes collect).");
  run = [&context, opcoes, ate] {
    if (ate->count() == 0) opcoes->ate = opcoes->de;
    return Executa(context, *opcoes);
  };
  return command;
}}};

}  // namespace
}  // namespace quelvar::app
