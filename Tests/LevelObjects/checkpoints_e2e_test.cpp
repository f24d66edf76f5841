// End to end on the executable: the checkpoints level ("lv\checkpoints") on the playground's scenery.
// A pad script turns the character right and holds the stick forward: it slides along the wall on its
// left, rounds the wall's far end under the chase camera, passes through the checkpoint round the
// corner and, the stick eased left, on into the deathbox, which takes a health (5 to 4) and puts it
// back at that checkpoint, not the start. The health pickup to its right, out of reach of the first
// pass (at full health) and of the death, is within reach of the checkpoint's spawn point: the
// character draws it in and takes it there (5 again). Walked on, it crosses the checkpoint at the
// ground's edge and falls off into the deathbox below; put back at the edge's checkpoint, within reach
// of the pickup's place, its health stays at 4: the pickup it took stays gone. The frames along the wall, round the corner, at the checkpoint, at each respawn
// and after the pickup are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before
// keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the stick is steered relative to the
// chase camera, which lags behind the character's turns.
const char* const kPlayerInput =
    "1450-1462 stick=127,0\n"   // a quarter turn right, along the wall
    "1463-1584 stick=0,127\n"   // sliding along it and round its end
    "1585-1690 stick=-60,127\n" // through the checkpoint and into the deathbox
    "1760-1800 stick=0,127\n";  // from the checkpoint to the pickup, over the edge's checkpoint and off
constexpr int kAlongTheWall = 1500, kRoundTheCorner = 1600, kAtTheCheckpoint = 1640, kRespawned = 1740,
              kTaken = 1790, kRespawnedAgain = 1880;
constexpr int kFrames = 1900;
const std::vector<int> kShots = {kAlongTheWall, kRoundTheCorner, kAtTheCheckpoint, kRespawned, kTaken, kRespawnedAgain};
const char* const kNames[6] = {"checkpoints_wall",      "checkpoints_corner", "checkpoints_checkpoint",
                               "checkpoints_respawned", "checkpoints_taken",  "checkpoints_respawned_again"};

}  // namespace

TEST(CheckpointsLevel, TheCharacterRoundsTheCornerDiesInTheDeathboxRestartsAtTheCheckpointAndThePickupStaysTakenAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("checkpoints"), "lv/checkpoints", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("checkpoints"), "lv/checkpoints", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"CFMode_World::SetWorld: world 'checkpointsworld' path ''",
                                          "world 'checkpointsworld': SUCCESS",
                                          hero + "enters Move",
                                          hero + "enters Death",  // in the deathbox
                                          hero + "enters Move",   // put back at the checkpoint
                                          hero + "enters Jump",   // off the edge
                                          hero + "enters Death",  // in the deathbox under it
                                          hero + "enters Move",
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // The first pass stays on the ground, and there are two deaths, nothing after the second respawn.
  const size_t firstDeath = first.log.find(hero + "enters Death");
  EXPECT_GT(first.log.find(hero + "enters Jump"), firstDeath) << first.log;
  const size_t secondDeath = first.log.find(hero + "enters Death", firstDeath + 1);
  EXPECT_EQ(first.log.find(hero + "enters Death", secondDeath + 1), std::string::npos) << "two deaths\n" << first.log;
  const size_t respawn = first.log.find(hero + "enters Move", secondDeath);
  EXPECT_EQ(first.log.find(hero + "enters", respawn + 1), std::string::npos) << "no state after the respawn\n"
                                                                               << first.log;
  qftest::ExpectNoLevelErrors(first, "checkpointsworld", {"not a spawn point"});
  EXPECT_GT(qftest::HealthPickupPixels(first.shots[2]), 20) << "not taken at full health on the first pass";
  // Within reach of the respawn with a health to fill, the pickup is drawn in and taken at once; the
  // edge's spawn point is within reach of its place too, so the second restart keeping the health at 4
  // (the golden's HUD) shows that it stays gone.
  EXPECT_EQ(qftest::HealthPickupPixels(first.shots[3]), 0) << "taken at the respawn";
  EXPECT_EQ(qftest::HealthPickupPixels(first.shots[4]), 0) << "taken";
  EXPECT_EQ(qftest::HealthPickupPixels(first.shots[5]), 0) << "still gone after the restart at the edge's checkpoint";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "LevelObjects");
}
