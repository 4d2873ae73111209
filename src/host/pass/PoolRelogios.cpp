/*
 * Runs a pass's clock indexes 0 to n - 1 on a bounded set of threads. Each worker takes the next
 * index under mutex_, keeps it in em_andamento_ while serving it, then queues it on concluidos_
 * and signals aviso_. The calling thread drains that queue into `concluido` and calls
 * `enquanto_espera` between waits. The first exception is kept in falha_, stops workers from
 * taking more, and is rethrown by Executa after every thread is joined.
 */
#include "host/pass/PoolRelogios.h"

#include <algorithm>
#include <thread>

namespace quelvar::host {

void PoolRelogios::Executa(size_t n, const Tarefas& tarefas, std::chrono::milliseconds intervalo) {
  if (trabalhadores_ == 1) {
    ExecutaNoChamador(n, tarefas);
    return;
  }
  // No more threads than clocks: with 4 workers and n = 2 only 2 start; with n = 0 none start,
  // ativos_ is 0 and the loop below ends at once.
  const size_t quantos = std::min(trabalhadores_, n);
  {
    // Reset under the lock before any thread starts, so a second Executa never sees the previous
    // run's index, queue or failure.
    MutexLock trava(mutex_);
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

  MutexLock trava(mutex_);
  for (;;) {
    const auto ate = std::chrono::steady_clock::now() + intervalo;
    // Waits until a clock ends, the last worker leaves, or `ate` passes (WaitUntil returns false),
    // so enquanto_espera runs about every `intervalo`.
    while (concluidos_.empty() && ativos_ != 0 && aviso_.WaitUntil(mutex_, ate)) {
    }
    while (!concluidos_.empty()) {
      const size_t indice = concluidos_.front();
      concluidos_.pop_front();
      // The lock is dropped around the callback so workers keep ending clocks meanwhile; whatever
      // they queue is drained by this same loop.
      trava.Unlock();
      if (tarefas.concluido) tarefas.concluido(indice);
      trava.Lock();
    }
    // Checked only after draining, so clocks ended by the last workers are still reported.
    if (ativos_ == 0) break;
    trava.Unlock();
    if (tarefas.enquanto_espera) tarefas.enquanto_espera();
    trava.Lock();
  }
  // No worker is left to change it: each one's last step under the lock
  // was its count.
  const std::exception_ptr falha = falha_;
  trava.Unlock();
  for (auto& thread : threads) thread.join();
  if (falha) std::rethrow_exception(falha);
}

void PoolRelogios::Trabalha(size_t trabalhador, size_t n, const Tarefas& tarefas) {
  // Every exception stays on this thread until Executa rethrows it: one
  // escaping a thread would end the process.
  try {
    if (tarefas.ao_iniciar) tarefas.ao_iniciar(trabalhador);
  } catch (...) {
    MutexLock trava(mutex_);
    if (!falha_) falha_ = std::current_exception();
  }
  for (;;) {
    size_t indice = 0;
    {
      MutexLock trava(mutex_);
      // The checks and the increment share one lock, so no index is taken twice and none is taken
      // after a failure.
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
    // A clock whose atende threw is still queued as ended; only the first failure is kept.
    MutexLock trava(mutex_);
    em_andamento_.erase(indice);
    concluidos_.push_back(indice);
    if (falha && !falha_) falha_ = falha;
    aviso_.NotifyOne();
  }
  try {
    if (tarefas.ao_terminar) tarefas.ao_terminar(trabalhador);
  } catch (...) {
  }
  MutexLock trava(mutex_);
  --ativos_;
  aviso_.NotifyOne();
}

void PoolRelogios::ExecutaNoChamador(size_t n, const Tarefas& tarefas) {
  // With n = 0 neither ao_iniciar nor ao_terminar is called.
  if (n == 0) return;
  if (tarefas.ao_iniciar) tarefas.ao_iniciar(0);
  std::exception_ptr falha;
  for (size_t indice = 0; indice < n && !falha; ++indice) {
    {
      // em_andamento_ is kept here too, so EmAndamento called from another thread shows the clock
      // being served.
      MutexLock trava(mutex_);
      if (tarefas.parar && tarefas.parar()) break;
      em_andamento_.insert(indice);
    }
    try {
      tarefas.atende(0, indice);
    } catch (...) {
      falha = std::current_exception();
    }
    {
      MutexLock trava(mutex_);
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
  MutexLock trava(mutex_);
  // std::set keeps the indexes ascending, so the copy is in index order.
  return {em_andamento_.begin(), em_andamento_.end()};
}

}  // namespace quelvar::host
