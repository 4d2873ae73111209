#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <set>
#include <vector>

#include "common/Mutex.h"

namespace quelvar::host {

// Serves the clocks of a pass with a bounded number of workers. Made, run and
// destroyed on one thread (the main thread): Executa starts the workers, runs
// the calling thread's callbacks while they work, and joins them all before
// it returns. With one worker, that worker is the calling thread itself: the
// clocks are served one after another there, with no thread started, and
// `enquanto_espera` is never called (the turn keeps the window alive itself).
// EmAndamento may be called from any thread.
class PoolRelogios {
 public:
  struct Tarefas {
    // On a worker's thread, before its first clock and after its last.
    std::function<void(size_t trabalhador)> ao_iniciar;
    std::function<void(size_t trabalhador)> ao_terminar;
    // Serves clock `indice` on worker `trabalhador`'s thread.
    std::function<void(size_t trabalhador, size_t indice)> atende;
    // On the calling thread: once for each clock served, in the order they
    // end, and about every `intervalo` while the workers run.
    std::function<void(size_t indice)> concluido;
    std::function<void()> enquanto_espera;
    // Asked before each clock is taken, under the pool's lock (it must not
    // call the pool); true: take no more.
    std::function<bool()> parar;
  };

  // REQUIRES: trabalhadores >= 1.
  explicit PoolRelogios(size_t trabalhadores) : trabalhadores_(trabalhadores) {}

  // Serves the clocks 0 to n - 1, taken in that order, at most `trabalhadores`
  // at a time. A clock whose `atende` throws stops the workers from taking
  // more; the exception is rethrown here once every worker has ended.
  void Executa(size_t n, const Tarefas& tarefas,
               std::chrono::milliseconds intervalo = std::chrono::milliseconds(50))
      EXCLUDES(mutex_);

  // The clocks being served at this moment, in index order.
  std::vector<size_t> EmAndamento() const EXCLUDES(mutex_);

 private:
  void Trabalha(size_t trabalhador, size_t n, const Tarefas& tarefas) EXCLUDES(mutex_);
  void ExecutaNoChamador(size_t n, const Tarefas& tarefas) EXCLUDES(mutex_);

  const size_t trabalhadores_;
  mutable Mutex mutex_;
  CondVar aviso_;
  size_t proximo_ GUARDED_BY(mutex_) = 0;
  size_t ativos_ GUARDED_BY(mutex_) = 0;
  std::set<size_t> em_andamento_ GUARDED_BY(mutex_);
  std::deque<size_t> concluidos_ GUARDED_BY(mutex_);
  std::exception_ptr falha_ GUARDED_BY(mutex_);
};

}  // namespace quelvar::host
