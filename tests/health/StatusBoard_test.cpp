/*
 * Checks that StatusBoard adds live record counts, given from many threads through
 * RegistroGravado, to the snapshot that Current returns. Copies it already handed out stay
 * unchanged. Publish replaces the snapshot while the counts carry on, and ResetLiveRecords clears
 * them.
 */
#include "health/StatusBoard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quelvar::health {
namespace {

// Two clocks with fixed idreps and the given turn stages; a clock's stage decides whether its live
// count shows.
StatusSnapshot TwoClocks(TurnStage first, TurnStage second) {
  StatusSnapshot s;
  s.relogios.resize(2);
  s.relogios[0].saude.idrep = u"00014003750012345";
  s.relogios[0].etapa = first;
  s.relogios[1].saude.idrep = u"00014003750012346";
  s.relogios[1].etapa = second;
  return s;
}

// Workers count at once while the page reads; a clock shows its count only
// while its turn is in progress, and a new pass starts from zero.
TEST(StatusBoardTest, CountsRecordsOfTheTurnsInProgressFromEveryWorker) {
  StatusBoard board;
  board.Publish(TwoClocks(TurnStage::kAtendendo, TurnStage::kAguardando));
  const auto published = board.Current();
  // Compares the shared pointers, not the contents: with nothing counted since Publish, Current
  // hands back the same snapshot.
  EXPECT_EQ(board.Current(), published) << "no copy while nothing was counted";

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&board, w] {
      const std::u16string idrep = w % 2 ? u"00014003750012346" : u"00014003750012345";
      for (int i = 0; i < 1000; ++i) board.RegistroGravado(idrep);
    });
  }
  for (int i = 0; i < 100; ++i) board.Current();
  for (auto& worker : workers) worker.join();

  auto current = board.Current();
  // Workers 0 and 2 count for the first idrep, 1000 each: 2 × 1000 = 2000.
  EXPECT_EQ(current->relogios[0].registros_em_andamento, 2000);
  EXPECT_EQ(current->relogios[1].registros_em_andamento, 0) << "its turn has not begun";
  EXPECT_EQ(published->relogios[0].registros_em_andamento, 0) << "a published copy never changes";

  board.Publish(TwoClocks(TurnStage::kConcluido, TurnStage::kAtendendo));
  current = board.Current();
  EXPECT_EQ(current->relogios[0].registros_em_andamento, 0);
  // Counts made for the second clock while it waited were kept, and show once a published snapshot
  // puts it in kAtendendo.
  EXPECT_EQ(current->relogios[1].registros_em_andamento, 2000);

  board.ResetLiveRecords();
  EXPECT_EQ(board.Current()->relogios[1].registros_em_andamento, 0);
}

}  // namespace
}  // namespace quelvar::health
