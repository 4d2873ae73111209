/*
 * Runs one task per clock index on worker threads while the calling thread handles the callbacks.
 * Workers take the next index from a shared counter under the mutex, mark it in progress and queue
 * it as done. The caller waits on the condition variable, runs `concluido` for each finished index
 * and `enquanto_espera` between waits. After joining the threads it rethrows the first failure.
 * With one worker, every task runs on the caller and no thread starts.
 */
#include "host/PoolRelogios.h"

#include <algorithm>
#include <thread>

namespace quelvar::host {

void PoolRelogios::Executa(size_t n, const Tarefas& tarefas, std::chrono::milliseconds intervalo) {
  if (trabalhadores_ == 1) {
    ExecutaNoChamador(n, tarefas);
    return;
  }
  // There are never more threads than indices: 3 workers and 2 clocks start 2 threads. With n of 0
  // no thread starts, ativos_ is 0 and the loop below ends at once.
  const size_t quantos = std::min(trabalhadores_, n);
  {
    std::lock_guard trava(mutex_);
    proximo_ = 0;
    em_andamento_.clear();
    concluidos_.clear();
    falha_ = nullptr;
    ativos_ = quantos;
  }
  std::vector<std::thread> threads;
  threads.reserve(quantos);
  for (size_t t = 0; t < quantos; ++t) {
    threads.emplace_back([this, t, n, &tarefas] { Trabalha(t, n, tarefas); });
  }

  std::unique_lock trava(mutex_);
  for (;;) {
    // Wakes on a finished index, on the last worker leaving, or after `intervalo`, so
    // `enquanto_espera` still runs during a long turn.
    aviso_.wait_for(trava, intervalo, [this] { return !concluidos_.empty() || ativos_ == 0; });
    while (!concluidos_.empty()) {
      const size_t indice = concluidos_.front();
      concluidos_.pop_front();
      // Callbacks run unlocked, so workers can finish more turns meanwhile.
      trava.unlock();
      if (tarefas.concluido) tarefas.concluido(indice);
      trava.lock();
    }
    if (ativos_ == 0) break;
    trava.unlock();
    if (tarefas.enquanto_espera) tarefas.enquanto_espera();
    trava.lock();
  }
  trava.unlock();
  for (auto& thread : threads) thread.join();
  if (falha_) std::rethrow_exception(falha_);
}

void PoolRelogios::Trabalha(size_t trabalhador, size_t n, const Tarefas& tarefas) {
  // Every exception stays on this thread until Executa rethrows it: one
  // escaping a thread would end the process.
  try {
    if (tarefas.ao_iniciar) tarefas.ao_iniciar(trabalhador);
  } catch (...) {
    std::lock_guard trava(mutex_);
    if (!falha_) falha_ = std::current_exception();
  }
  for (;;) {
    size_t indice = 0;
    {
      std::lock_guard trava(mutex_);
      // Once a failure is recorded no new index is handed out; turns already running still end and
      // are reported.
      if (falha_ || proximo_ >= n) break;
      if (tarefas.parar && tarefas.parar()) break;
      indice = proximo_++;
      em_andamento_.insert(indice);
    }
    std::exception_ptr falha;
    try {
      tarefas.atende(trabalhador, indice);
    } catch (...) {
      falha = std::current_exception();
    }
    std::lock_guard trava(mutex_);
    em_andamento_.erase(indice);
    concluidos_.push_back(indice);
    // Only the first failure is kept; later ones are dropped.
    if (falha && !falha_) falha_ = falha;
    aviso_.notify_one();
  }
  try {
    if (tarefas.ao_terminar) tarefas.ao_terminar(trabalhador);
  } catch (...) {
  }
  std::lock_guard trava(mutex_);
  --ativos_;
  aviso_.notify_one();
}

void PoolRelogios::ExecutaNoChamador(size_t n, const Tarefas& tarefas) {
  if (n == 0) return;
  if (tarefas.ao_iniciar) tarefas.ao_iniciar(0);
  std::exception_ptr falha;
  for (size_t indice = 0; indice < n && !falha; ++indice) {
    {
      std::lock_guard trava(mutex_);
      if (tarefas.parar && tarefas.parar()) break;
      em_andamento_.insert(indice);
    }
    try {
      tarefas.atende(0, indice);
    } catch (...) {
      falha = std::current_exception();
    }
    {
      std::lock_guard trava(mutex_);
      em_andamento_.erase(indice);
    }
    // As with workers: the clock that failed is reported ended too.
    if (tarefas.concluido) tarefas.concluido(indice);
  }
  try {
    if (tarefas.ao_terminar) tarefas.ao_terminar(0);
  } catch (...) {
  }
  if (falha) std::rethrow_exception(falha);
}

std::vector<size_t> PoolRelogios::EmAndamento() const {
  std::lock_guard trava(mutex_);
  return {em_andamento_.begin(), em_andamento_.end()};
}

}  // namespace quelvar::host
