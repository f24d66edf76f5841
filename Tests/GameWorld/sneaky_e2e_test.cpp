// End to end on the executable: the sample disc's start world "lv\sneaky" goes through the transition
// world to "mini-Sneaky World 1", which opens in the mini-game mode on its instructions page; one press
// of A leaves the page and the game runs: the player walks in from the side to its start in its
// disguise, the pickups fall and the guard sleeps until its meter fills, then wakes, turns to the line
// and watches. Keeping still through the watch, the player catches the pickups that fall onto its start
// and the game is won when its clock runs out; running while the guard watches makes it leap onto the
// player, who is squashed, loses the points and walks in again, and the game is lost. Either way the
// results page follows, A leaves it and the mode leaves, its world unloaded. The pages, the guard asleep
// and watching, the catch, the squash and the frame after the return are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs of each script give
// the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleMiniSneaky.h"

namespace {

// The instructions page shows by frame 1500 and may be left a second later; the press at 1530 starts
// the game, whose clock runs 16 s (800 frames).
const char* const kStartPress = "1530-1531 A\n";
// Presses that leave the results page once the clock has run out.
const char* const kLeaveResults = "2400-2401 A\n2420-2421 A\n2440-2441 A\n";
// The stick pushed fully right for over a second while the guard watches.
const char* const kRun = "1870-1935 stick=127,0\n";

// The pickup that falls onto the start is caught near 1680; the guard wakes some 4 s into the game and
// watches ("stop") from about 1810 for 4 s; the clock runs out at 2331.
constexpr int kInstructions = 1510, kAsleep = 1630, kCaught = 1690, kWatching = 1840, kStillResults = 2380;
constexpr int kReturned = 2520, kFrames = 2530;
constexpr int kSquashed = 1930, kRunResults = 2380;

const std::string kWorld = qftools::kSampleSneakyWorld;

/// The lines every run logs in order from the start world to the mode's leaving, the game's end between.
std::vector<std::string> RunLines(const std::string& end) {
  return {"CFMode_World::SetWorld: world 'sneaky' path 'lv\\'",
          "world 'transab': SUCCESS",
          "CFMode_World::SetWorld: world '" + kWorld + "' path ''",
          "CGlobalData: pushing CGameMode_MiniGame",
          "world '" + kWorld + "': SUCCESS",
          "enters MiniGame_SneakySneaky",
          end,
          "CFPackage::fBeginUnload: mini-sneaky world 1 unloading",
          "Resource list is clean"};
}

}  // namespace

TEST(SneakyWorld, KeepingStillThroughTheWatchCatchesAPickupAndWinsAndTwoRunsAlike) {
  const std::vector<int> shots = {kInstructions, kAsleep, kCaught, kWatching, kStillResults, kReturned};
  const std::string input = std::string(kStartPress) + kLeaveResults;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("sneaky"), "lv/sneaky", kFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("sneaky"), "lv/sneaky", kFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines("CSneakySneakyController: the game is won (4 points of 2, 20 Z points)")));
  EXPECT_EQ(first.log.find("the game is lost"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[6] = {"sneaky_instructions", "sneaky_asleep", "sneaky_caught",
                                "sneaky_watching",     "sneaky_won",    "sneaky_won_returned"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}

TEST(SneakyWorld, RunningWhileTheGuardWatchesIsSquashedAndLosesAndTwoRunsAlike) {
  const std::vector<int> shots = {kSquashed, kRunResults};
  const std::string input = std::string(kStartPress) + kRun + kLeaveResults;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("sneaky"), "lv/sneaky", kFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("sneaky"), "lv/sneaky", kFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines("CSneakySneakyController: the game is lost (0 points of 2, 0 Z points)")));
  EXPECT_EQ(first.log.find("the game is won"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[2] = {"sneaky_squashed", "sneaky_lost"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
