/*
 * Turns alert events into a readable line, a JSON payload for the alert command's standard input
 * and environment variables, and runs that command on a worker thread. Submit queues an event
 * under the mutex and wakes the worker. Work pops one event at a time, runs it with the lock
 * released, then stores an AlertReport and notifies, which is what WaitIdle waits on. The main
 * window's thread collects those reports through TakeReports. The destructor sets stopping_ and
 * joins, and the worker runs every queued event before it leaves.
 */
#include "health/AlertRunner.h"

#include <nlohmann/json.hpp>

#include "common/LocalTime.h"
#include "common/Utf.h"
#include "health/BoundedProcess.h"

namespace quelvar::health {
namespace {

std::u16string Relogio(const ClockHealth& saude) {
  return u"Relógio " + saude.idrep + u" - " + saude.descricao;
}

// Environment values stay on one line whatever a clock answered.
std::string OneLine(std::u16string_view text) {
  std::string out = Utf16ToUtf8(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

std::u16string Subject(const AlertEvent& event) {
  const std::u16string kind = U16(AlertKindName(event.kind));
  // A pass alert carries no clock, so its subject is the kind name alone; the others append idrep,
  // e.g. "falhando, 12".
  return event.kind == AlertKind::kPassagem ? kind : kind + u", " + event.saude.idrep;
}

}  // namespace

std::u16string AlertMessage(const AlertEvent& event) {
  const ClockHealth& s = event.saude;
  switch (event.kind) {
    case AlertKind::kFalhando:
      return Relogio(s) + u" falhou em " + ToU16(s.falhas_seguidas) + u" passagens seguidas: " +
             s.ultima_falha;
    case AlertKind::kRecuperado:
      return Relogio(s) + u" voltou a comunicar";
    case AlertKind::kPerdido:
      return Relogio(s) + u": " + ToU16(event.novos_perdidos) + u" registro(s) perdido(s)";
    case AlertKind::kPassagem:
      return u"Passagem não executada: " + s.ultima_falha;
  }
  // Reached only for a value outside the four kinds.
  return Relogio(s);
}

std::string AlertPayload(const AlertEvent& event, std::chrono::system_clock::time_point moment) {
  const ClockHealth& s = event.saude;
  // ordered_json keeps the keys in the order they are written here, so a script sees a stable
  // layout.
  nlohmann::ordered_json json;
  json["evento"] = AlertKindName(event.kind);
  json["momento"] = Utf16ToUtf8(IsoLocalTime(moment));
  json["idrep"] = Utf16ToUtf8(s.idrep);
  json["descricao"] = Utf16ToUtf8(s.descricao);
  json["mensagem"] = Utf16ToUtf8(AlertMessage(event));
  json["falhas_seguidas"] = s.falhas_seguidas;
  json["ultima_falha"] = Utf16ToUtf8(s.ultima_falha);
  json["ultima_tentativa"] = Utf16ToUtf8(IsoLocalTime(s.ultima_tentativa));
  json["ultimo_sucesso"] = Utf16ToUtf8(IsoLocalTime(s.ultimo_sucesso));
  json["maior_nsr"] = s.maior_nsr;
  json["aguardando"] = s.aguardando;
  json["perdidos"] = s.perdidos;
  json["novos_perdidos"] = event.novos_perdidos;
  // Replaced rather than refused: a clock's broken text must not stop the alert.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

AlertRunner::AlertRunner(std::string command, std::chrono::milliseconds limit)
    : command_(std::move(command)), limit_(limit), worker_([this] { Work(); }) {}

AlertRunner::~AlertRunner() {
  {
    MutexLock lock(mutex_);
    // stopping_ is set under the lock, so the worker cannot miss it between its check and its
    // wait.
    stopping_ = true;
  }
  changed_.NotifyAll();
  worker_.join();
}

void AlertRunner::Submit(const AlertEvent& event) {
  {
    MutexLock lock(mutex_);
    queue_.push_back(event);
  }
  changed_.NotifyAll();
}

bool AlertRunner::WaitIdle(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  MutexLock lock(mutex_);
  while (!Idle()) {
    // On a timeout, Idle is checked once more, because the last command may have ended right at
    // the deadline.
    if (!changed_.WaitUntil(mutex_, deadline)) return Idle();
  }
  return true;
}

std::vector<AlertReport> AlertRunner::TakeReports() {
  MutexLock lock(mutex_);
  return std::exchange(reports_, {});
}

void AlertRunner::Work() {
  MutexLock lock(mutex_);
  for (;;) {
    while (!stopping_ && queue_.empty()) changed_.Wait(mutex_);
    // Reached with a non-empty queue even while stopping, so queued alerts still run before the
    // thread ends.
    if (queue_.empty()) return;  // stopping, nothing left
    const AlertEvent event = std::move(queue_.front());
    queue_.pop_front();
    // running_one_ keeps Idle false after the pop and while the command runs unlocked. Without it,
    // WaitIdle could return before the report exists.
    running_one_ = true;
    // Unlocked while the command runs, for up to limit_, so that Submit, WaitIdle and TakeReports
    // are not held up by it.
    lock.Unlock();
    // Timed when the command ended, which is when it is logged as having
    // happened, however late the log's thread takes it.
    AlertReport report{{}, Run(event)};
    report.quando = std::chrono::system_clock::now();
    lock.Lock();
    reports_.push_back(std::move(report));
    running_one_ = false;
    // Wakes WaitIdle callers as well as the worker's own wait.
    changed_.NotifyAll();
  }
}

std::u16string AlertRunner::Run(const AlertEvent& event) const {
  const std::vector<std::pair<std::string, std::string>> environment{
      {"QUELVAR_EVENTO", AlertKindName(event.kind)},
      {"QUELVAR_IDREP", OneLine(event.saude.idrep)},
      {"QUELVAR_DESCRICAO", OneLine(event.saude.descricao)},
      {"QUELVAR_MENSAGEM", OneLine(AlertMessage(event))},
  };
  const ProcessOutcome outcome = RunBounded(
      command_, AlertPayload(event, std::chrono::system_clock::now()), environment, limit_);
  if (!outcome.started) {
    return u"Falha no comando de alerta (" + Subject(event) + u"): " + U16(outcome.error);
  }
  if (outcome.timed_out) {
    // Shown in whole seconds: the default of 30000 ms shows as 30 s.
    return u"Comando de alerta encerrado após " + ToU16(limit_.count() / 1000) +
           u" s sem terminar (" + Subject(event) + u")";
  }
  if (outcome.exit_code != 0) {
    // Only the output up to the first newline is shown after the exit code. When there is no
    // newline, all of the kept output is shown.
    std::u16string first_line = U16(outcome.output.substr(0, outcome.output.find('\n')));
    return u"Falha no comando de alerta (" + Subject(event) + u"): código " +
           ToU16(outcome.exit_code) + (first_line.empty() ? u"" : u": " + first_line);
  }
  return u"Alerta enviado (" + Subject(event) + u")";
}

}  // namespace quelvar::health
