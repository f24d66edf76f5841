// End to end on the executable: the pickups level ("lv\pickups") on the playground's scenery. A pad
// script holds the stick forward: the character walks up its lane, and crossing the line just ahead of
// the start makes the gun at the lane's far end fire a pellet at it through the projectile pool
// ("Fire Projectile"); the pellet hits it (health 5 to 4, the hit state). Walking on, it takes the
// three Zs and then the health pickup (4 to 5 again), passes the lane's checkpoint and walks into the
// deathbox beyond, which takes a health and puts it back at the checkpoint's spawn point near the
// lane's start, facing up the lane. There the Zs and the health pickup stay gone. The Zs and the health
// pickup cast drop shadows on the ground; the fuel can and the spanner beside the lane cast none. The
// frames with the Zs ahead, the pellet on its way, the shadows, the health pickup being taken and after
// the restart are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the game steps at 50 frames a second.
const char* const kPlayerInput = "1440-1660 stick=0,127\n";
constexpr int kZsAhead = 1450, kShot = 1486, kShadows = 1510, kTaking = 1566, kRestarted = 1900;
constexpr int kFrames = 1910;
const std::vector<int> kShots = {kZsAhead, kShot, kShadows, kTaking, kRestarted};
const char* const kNames[5] = {"pickups_zs_ahead", "pickups_shot", "pickups_shadows", "pickups_taking",
                               "pickups_restarted"};

/// The pixels of the drop shadows' dark discs on the green: nothing else on the playground is that dark.
int ShadowPixels(const qftest::Image& image) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    n += image.rgb[i] < 40 && image.rgb[i + 1] < 70 && image.rgb[i + 2] < 40;
  return n;
}

/// The pixels of the Zs' yellow in a frame: nothing else on the playground is that colour.
int ZPixels(const qftest::Image& image) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    n += image.rgb[i] > 230 && image.rgb[i + 1] > 190 && image.rgb[i + 1] < 235 && image.rgb[i + 2] < 90;
  return n;
}

}  // namespace

TEST(PickupsLevel, TheCharacterIsShotAtTakesTheZsAndTheHealthAndAfterARestartTheyStayGoneAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("pickups_e2e"), "lv/pickups", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("pickups_e2e"), "lv/pickups", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> road = {"CFMode_World::SetWorld: world 'pickupsworld' path ''",
                                         "world 'pickupsworld': SUCCESS",
                                         hero + "enters Move",
                                         hero + "enters Hit",    // the pellet
                                         hero + "enters Death",  // the deathbox
                                         hero + "enters Move",   // put back at the checkpoint
                                         "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, road));
  const size_t hit = first.log.find(hero + "enters Hit");
  EXPECT_EQ(first.log.find(hero + "enters Hit", hit + 1), std::string::npos) << "one pellet, one hit\n" << first.log;
  const size_t death = first.log.find(hero + "enters Death");
  EXPECT_EQ(first.log.find(hero + "enters Death", death + 1), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "pickupsworld");
  ASSERT_EQ(first.shots.size(), kShots.size());
  EXPECT_GT(ZPixels(first.shots[0]), 100) << "the Zs ahead";
  EXPECT_GT(qftest::HealthPickupPixels(first.shots[0]), 20) << "the health pickup ahead";
  // The Zs and the health pickup cast their drop shadows; the fuel can and the spanner beside the lane
  // cast none (the golden frame shows both sides).
  EXPECT_GT(ShadowPixels(first.shots[2]), 300) << "the drop shadows";
  EXPECT_EQ(ZPixels(first.shots[4]), 0) << "the Zs stay gone after the restart";
  EXPECT_EQ(qftest::HealthPickupPixels(first.shots[4]), 0) << "the health pickup stays gone after the restart";
  EXPECT_EQ(ShadowPixels(first.shots[4]), 0) << "their shadows went with them";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "SpawnPools");
}
