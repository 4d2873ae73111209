// The event log writer and the status page of the Windows edition, run as a
// program of their own so that a shell test can read Wine's trace of the
// event log and reach the page from the Linux side
// (tests/windows/probe_test.sh).
//   quelvar_probe eventos            one event of each kind, source "Quelvar"
//   quelvar_probe pagina ADDR STOP   serves a sample page on ADDR, any free
//                                    port (printed), until the file STOP exists
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "health/StatusServer.h"
#include "health/windows/EventLogSink.h"

namespace quelvar::health {
namespace {

int Eventos() {
  EventLogSink sink;
  if (!sink.Opened()) return 1;
  StartFacts facts;
  facts.versao = u"9.9.9";
  facts.configuracoes = std::filesystem::path(L"C:\\Quelvar\\SISTEMA.INI");
  facts.banco = u"odbc";
  facts.relogios_simultaneos = 2;
  bool ok = sink.Started(facts);
  AlertEvent event{AlertKind::kFalhando, {}};
  event.saude.idrep = u"00014003750012347";
  event.saude.descricao = u"Galp\u00e3o";
  event.saude.falhas_seguidas = 3;
  event.saude.ultima_falha = u"Timeout";
  sink.Submit(event);
  event.kind = AlertKind::kRecuperado;
  sink.Submit(event);
  event.kind = AlertKind::kPerdido;
  event.novos_perdidos = 2;
  sink.Submit(event);
  sink.Submit(PassAlert(u"Falha ao conectar ao banco de dados"));
  ok = sink.Stopped(u"teste") && ok;
  return ok ? 0 : 1;
}

int Pagina(const std::string& address, const std::filesystem::path& stop) {
  StatusBoard board;
  StatusSnapshot snapshot;
  ClockStatus clock;
  clock.saude.idrep = u"00014003750012345";
  clock.saude.descricao = u"Recep\u00e7\u00e3o";
  clock.saude.falhas_seguidas = 4;
  clock.registrado = true;
  clock.estado = StateOf(clock.saude, true, 3);
  snapshot.relogios.push_back(clock);
  board.Publish(snapshot);
  StatusServer server(board);
  if (!server.Start(address, 0)) {
    std::printf("falha %s\n", server.Failure().c_str());
    return 1;
  }
  std::printf("porta %d\n", server.Port());
  std::fflush(stdout);
  for (int i = 0; i < 600 && !std::filesystem::exists(stop); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

}  // namespace
}  // namespace quelvar::health

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "eventos") return quelvar::health::Eventos();
  if (what == "pagina" && argc == 4) return quelvar::health::Pagina(argv[2], argv[3]);
  std::fprintf(stderr, "uso: quelvar_probe eventos | pagina ENDERECO ARQUIVO_PARADA\n");
  return 2;
}
