// End to end on the executable: the roof-top boss level ("rooftopworld", started from "lv\rooftop") on
// the playground's scenery. The director starts the boss's throw attack: its throwing animation takes a
// car from the pool into its raised right hand and sends it up and away, twice (the cars come down on
// the drop points between the frames kept). Then the dish between the boss and the
// main character rises and the boss's eye laser strikes it: the raised dish reflects the beam, the boss
// is electrified and the dish is destroyed (its wreck shows). Then the shrink ray beside the start rises;
// the main character, standing within reach of its mounting point, presses the charge button and
// mounts it (the camera swings behind the ray), and jumps off it again. The frames along the way are
// kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs
// give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the game steps at 50 frames a second.
// The ray rises at the level's frame 420: X mounts it once it is up, A leaves it.
const char* const kPlayerInput =
    "1905-1915 X\n"
    "2010-2014 A\n";
// The arm is raised for the first throw at 1480 and holds the second car at 1520, the first car falls
// onto the roof from about 1526 with its shadow under it, the throws are over at 1590; the beam strikes
// the dish from about 1702, the dish is wrecked at about 1830.
constexpr int kStanding = 1440, kThrowing = 1480, kSecondCarHeld = 1520, kCarFalling = 1527, kThrowsOver = 1590,
              kBeamOnDish = 1720, kWrecked = 1880, kMounted = 1950, kLeft = 2050;
constexpr int kFrames = 2100;
const std::vector<int> kShots = {kStanding,  kThrowing,    kSecondCarHeld, kCarFalling, kThrowsOver,
                                 kBeamOnDish, kWrecked,    kMounted,       kLeft};
const char* const kNames[9] = {"rooftop_standing",     "rooftop_throwing",     "rooftop_second_car_held",
                               "rooftop_car_falling",  "rooftop_throws_over",  "rooftop_beam_on_dish",
                               "rooftop_dish_wrecked", "rooftop_ray_mounted",  "rooftop_ray_left"};

}  // namespace

TEST(RoofTopArena, TheBossThrowsItsBeamIsReflectedByTheRaisedDishAndThePlayerMountsTheRayTheSameOnEveryRun) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("rooftop_e2e"), "lv/rooftop", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("rooftop_e2e"), "lv/rooftop", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> road = {"CFMode_World::SetWorld: world 'rooftopworld' path ''",
                                         "world 'rooftopworld': SUCCESS",
                                         hero + "enters Move",
                                         // The charge button within reach of the raised ray.
                                         hero + "enters ShrinkRay",
                                         // The jump button leaves it.
                                         hero + "enters Move",
                                         hero + "enters Jump"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, road));
  // Neither the cars nor the beam reach the player: the dish takes the beam.
  EXPECT_EQ(first.log.find(hero + "enters Hit"), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "rooftopworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Enemies");
}
