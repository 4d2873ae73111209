#include "host/pass/PoolRelogios.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quelvar::host {
namespace {

using namespace std::chrono_literals;

// Serves n clocks and records how: which were served and finished, the most
// served at once, and on which thread each end was reported.
struct Execucao {
  std::vector<std::atomic<int>> servidos;
  std::vector<int> concluidos;
  std::atomic<int> ao_mesmo_tempo{0};
  std::atomic<int> maximo{0};
  bool concluido_fora_da_thread = false;

  explicit Execucao(size_t n) : servidos(n) {}

  PoolRelogios::Tarefas Tarefas(std::chrono::milliseconds duracao) {
    const auto chamadora = std::this_thread::get_id();
    PoolRelogios::Tarefas t;
    t.atende = [this, duracao](size_t, size_t i) {
      const int agora = ++ao_mesmo_tempo;
      for (int m = maximo; agora > m && !maximo.compare_exchange_weak(m, agora);) {
      }
      std::this_thread::sleep_for(duracao);
      ++servidos[i];
      --ao_mesmo_tempo;
    };
    t.concluido = [this, chamadora](size_t i) {
      concluidos.push_back(static_cast<int>(i));
      if (std::this_thread::get_id() != chamadora) concluido_fora_da_thread = true;
    };
    return t;
  }
};

TEST(PoolRelogios, ServesEveryClockOnceWithAtMostTheWorkersAtOnce) {
  struct Caso {
    size_t trabalhadores, relogios;
    std::chrono::milliseconds duracao;
  };
  for (const Caso c : {Caso{4, 10, 5ms}, Caso{8, 3, 5ms}, Caso{1, 5, 1ms}, Caso{4, 0, 0ms}}) {
    Execucao e(c.relogios);
    PoolRelogios pool(c.trabalhadores);
    pool.Executa(c.relogios, e.Tarefas(c.duracao));
    for (size_t i = 0; i < c.relogios; ++i) EXPECT_EQ(e.servidos[i], 1) << i;
    EXPECT_EQ(e.concluidos.size(), c.relogios);
    EXPECT_LE(e.maximo, static_cast<int>(c.trabalhadores));
    EXPECT_FALSE(e.concluido_fora_da_thread);
    EXPECT_TRUE(pool.EmAndamento().empty());
  }
}

// Workers that end at once used to be able to end before the last ones
// were started, and the pool then waited for ever.
TEST(PoolRelogios, ReturnsWhenWorkersEndWhileOthersAreStillStarting) {
  PoolRelogios pool(4);
  for (int rodada = 0; rodada < 300; ++rodada) {
    Execucao e(4);
    pool.Executa(4, e.Tarefas(0ms));
    ASSERT_EQ(e.concluidos.size(), 4u) << rodada;
  }
}

TEST(PoolRelogios, AFailingClockStopsFurtherClocksAndIsRethrownAfterTheOthersEnd) {
  Execucao e(20);
  PoolRelogios::Tarefas t = e.Tarefas(2ms);
  const auto atende = t.atende;
  t.atende = [&](size_t w, size_t i) {
    if (i == 2) throw std::runtime_error("banco fora do ar");
    atende(w, i);
  };
  PoolRelogios pool(2);
  EXPECT_THROW(pool.Executa(20, t), std::runtime_error);
  int servidos = 0;
  for (const auto& s : e.servidos) servidos += s;
  EXPECT_LT(servidos, 19);
  EXPECT_EQ(e.concluidos.size(), static_cast<size_t>(servidos) + 1) << "the failed one ended too";
}

// With one worker the turns run on the calling thread, in list order, each
// reported ended before the next starts: the live log of the original order
// depends on it. A failing clock still ends the run, after being reported.
TEST(PoolRelogios, OneWorkerIsTheCallingThreadServingInListOrder) {
  const auto chamadora = std::this_thread::get_id();
  std::vector<std::string> eventos;
  bool outra_thread = false;
  PoolRelogios::Tarefas t;
  t.atende = [&](size_t, size_t i) {
    if (std::this_thread::get_id() != chamadora) outra_thread = true;
    eventos.push_back("atende " + std::to_string(i));
    if (i == 3) throw std::runtime_error("banco fora do ar");
  };
  t.concluido = [&](size_t i) { eventos.push_back("concluido " + std::to_string(i)); };
  t.enquanto_espera = [&] { eventos.push_back("espera"); };
  PoolRelogios pool(1);
  EXPECT_THROW(pool.Executa(6, t), std::runtime_error);
  EXPECT_FALSE(outra_thread);
  EXPECT_EQ(eventos,
            (std::vector<std::string>{"atende 0", "concluido 0", "atende 1", "concluido 1",
                                      "atende 2", "concluido 2", "atende 3", "concluido 3"}));
}

TEST(PoolRelogios, StopsTakingClocksOnceAskedAndReportsThoseInProgress) {
  Execucao e(50);
  std::atomic<bool> parar{false};
  PoolRelogios pool(3);
  PoolRelogios::Tarefas t = e.Tarefas(5ms);
  std::vector<size_t> vistos;
  t.enquanto_espera = [&] {
    for (size_t i : pool.EmAndamento()) vistos.push_back(i);
    if (e.concluidos.size() >= 6) parar = true;
  };
  t.parar = [&] { return parar.load(); };
  pool.Executa(50, t, 1ms);
  EXPECT_LT(e.concluidos.size(), 50u);
  EXPECT_FALSE(vistos.empty());
}

}  // namespace
}  // namespace quelvar::host
