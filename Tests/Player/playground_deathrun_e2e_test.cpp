// End to end on the executable: the death run on the playground's scenery. From the sample disc's
// start world "lv\deathrun" the level starts with the main character at its starting checkpoint, its
// health (5) on the HUD and a health pickup floating ahead of it; at full health the pickup is not
// taken and stays. A pad script walks the character backwards, through the checkpoint behind the start
// and on into the deathbox short of the ground's back edge. The deathbox takes a health and asks for
// Death as a fall: the camera stops, the screen fades out at once, the character is put back at the
// checkpoint it passed (not the start: it still has health) with the 4 it has left and the screen fades
// in. It then walks forwards to the pickup, which is drawn in and taken: 5 again. The frames walking
// towards the deathbox, during the fade-out, during the fade-in, standing at the checkpoint and after
// the pickup are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the stick held back walks the character
// towards the camera, 2.5 m to the checkpoint and 5 m to the deathbox, and is let go before the
// respawn so that the character stands where it was put; held forwards afterwards, it walks the
// character from the checkpoint to the pickup 4 m ahead.
const char* const kPlayerInput = "1500-1570 stick=0,-127\n1660-1700 stick=0,127\n";
constexpr int kWalking = 1540, kFadingOut = 1580, kFadingIn = 1600, kRespawned = 1650, kHealed = 1720;
constexpr int kFrames = 1760;
const std::vector<int> kShots = {kWalking, kFadingOut, kFadingIn, kRespawned, kHealed};
const char* const kNames[5] = {"deathrun_walking", "deathrun_fading_out", "deathrun_fading_in", "deathrun_respawned",
                               "deathrun_healed"};

/// The mean of every channel of the frame: a dark frame is one the fade covers.
double Brightness(const qftest::Image& image) {
  if (image.rgb.empty()) return 0.0;
  double sum = 0.0;
  for (unsigned char c : image.rgb) sum += c;
  return sum / (double)image.rgb.size();
}

}  // namespace

TEST(PlaygroundDeathRun, TheDeathboxKillsTheCharacterItRespawnsAtTheCheckpointAndTakesTheHealthAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("deathrun"), "lv/deathrun", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("deathrun"), "lv/deathrun", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {
      "CFMode_World::SetWorld: world 'deathrun' path 'lv\\'", "world 'transab': SUCCESS",
      "CFMode_World::SetWorld: world 'deathrunworld' path ''", hero + "requests Move", hero + "is main character 0",
      "world 'deathrunworld': SUCCESS", hero + "enters Move",
      hero + "enters Death",  // in the deathbox
      hero + "enters Move",   // put back at the checkpoint
      "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // One death and one respawn: no jump or fall on the way (the walk stays on the ground), nothing after.
  const size_t death = first.log.find(hero + "enters Death");
  EXPECT_EQ(first.log.find(hero + "enters Jump"), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find(hero + "enters Death", death + 1), std::string::npos) << "one death\n" << first.log;
  const size_t respawn = first.log.find(hero + "enters Move", death);
  EXPECT_EQ(first.log.find(hero + "enters", respawn + 1), std::string::npos) << "no state after the respawn\n"
                                                                               << first.log;
  qftest::ExpectNoLevelErrors(first, "deathrunworld", {"not a spawn point"});
  // The fade darkens the frames between the death and the respawn; the frames before and after are lit.
  const double walking = Brightness(first.shots[0]), out = Brightness(first.shots[1]), in = Brightness(first.shots[2]),
               respawned = Brightness(first.shots[3]);
  EXPECT_LT(out, walking * 0.5) << "the fade-out covers the screen";
  EXPECT_LT(in, respawned * 0.5) << "the fade-in has yet to clear the screen";
  EXPECT_GT(respawned, walking * 0.8) << "the screen is clear again after the respawn";
  // The pickup stays while the health is full and after the respawn (4 left), and is gone once taken.
  EXPECT_GT(qftest::HealthPickupPixels(first.shots[0]), 20) << "not taken at full health";
  EXPECT_GT(qftest::HealthPickupPixels(first.shots[3]), 20) << "still there at the respawn";
  EXPECT_EQ(qftest::HealthPickupPixels(first.shots[4]), 0) << "taken";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
