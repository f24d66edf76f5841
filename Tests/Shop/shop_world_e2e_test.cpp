// End to end on the executable: the shop's world named on the command line shows through the boot
// chain from its camera at the prize machine: the machine with its hopper, the lead character beside
// it and the prize above, each a box actor of the world's package, behind the world's overlays (the
// shop mode, which fades and fills them, does not run here). The frame is kept as a golden
// (QF_REGEN_GOLDEN=1 writes it afresh; look at it before keeping it), and two runs give the same frame
// and the same log.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

const std::vector<int> kShots = {1440};
constexpr int kFrames = 1442;

/// One headless run with the world named and no pad input: the boot chain runs its own time, with the
/// world showing through it.
qftest::LevelRun ShopWorld(const std::string& dir) {
  qftest::LevelRun r;
  r.dir = dir;
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(kFrames) + " --shots " +
                          std::to_string(kShots[0]) + " 'world=Full FrontEnd Shop World' >" + dir + "/stdout.txt 2>" + dir +
                          "/stderr.txt";
  if (qftest::Run(cmd) != 0) r.log = "the run failed: " + qftest::ReadFile(dir + "/stderr.txt");
  r.log += qftest::ReadFile(dir + "/debugLog.txt");
  r.shots.resize(kShots.size());
  qftest::ReadPng(dir + qftest::ShotFile(kShots[0]), &r.shots[0]);
  return r;
}

}  // namespace

TEST(ShopWorld, TheMachineTheLeadCharacterAndThePrizeShowTheirActors) {
  // The second run side by side with the first, so that the check costs no more time than one run.
  std::future<qftest::LevelRun> again = std::async(std::launch::async, [] { return ShopWorld(qftest::MakeTempDir("shopworld")); });
  const qftest::LevelRun first = ShopWorld(qftest::MakeTempDir("shopworld"));
  const qftest::LevelRun second = again.get();
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'Full FrontEnd Shop World' path ''",
                                               "full frontend shop world_world loaded, 12 resources",
                                               "world 'Full FrontEnd Shop World': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "Full FrontEnd Shop World");
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir)) << "the same log in both runs";
  ASSERT_EQ(first.shots.size(), kShots.size());
  EXPECT_EQ(first.shots[0].rgb, second.shots[0].rgb) << "the same frame in both runs";
  qftest::ExpectGolden(first.shots[0], "Shop", "shop_world_machine", first.dir + qftest::ShotFile(kShots[0]));
}
