// End to end on the executable: the shots level ("lv\shots") on the playground's scenery. The gunner
// ahead of the main character is granted its attack, runs up, winds up and swings; its swing's
// animation events make the character's body its current projectile's target ("SetCurrentProjectile"),
// take a shot from the projectile pool and hang it on the muzzle at its chest with collision off
// ("CreateAndActorAttachCurrentProjectile"), then throw it ("LaunchActorAttachedProjectile"): the shot
// homes on the character and hits it, which sets off the character's hit state, and the shot goes back
// to its pool. A touch of the gunner's body does nothing to the character, so the hit is the shot's.
// The frames standing, winding up, the shot hanging on the muzzle, the shot thrown (at the character's
// shoulder) and the gunner after the hit (the character knocked back and flashing, not drawn in that
// frame) are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the game steps at 50 frames a second.
constexpr int kStanding = 1440, kWindingUp = 1470, kHanging = 1480, kThrown = 1483, kRecoiled = 1500;
constexpr int kFrames = 1560;
const std::vector<int> kShots = {kStanding, kWindingUp, kHanging, kThrown, kRecoiled};
const char* const kNames[5] = {"shots_standing", "shots_winding_up", "shots_hanging", "shots_thrown",
                               "shots_recoiled"};

}  // namespace

TEST(ShotsLevel, TheGunnersThrownShotHomesOnThePlayerAndHitsItTheSameOnEveryRun) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("shots_e2e"), "lv/shots", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("shots_e2e"), "lv/shots", kFrames, kShots);
  // The gunner "Shooter" and the main character "Hero".
  const std::string gunner = "CPropPlatformEnemy: 23af7c6e ", hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> road = {"CFMode_World::SetWorld: world 'shotsworld' path ''",
                                         "world 'shotsworld': SUCCESS",
                                         hero + "enters Move",
                                         gunner + "enters Attack",
                                         // The shot: the character's hit state, knocked back.
                                         hero + "enters Hit",
                                         hero + "enters Move"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, road));
  // One shot, one hit.
  const size_t hit = first.log.find(hero + "enters Hit");
  EXPECT_EQ(first.log.find(hero + "enters Hit", hit + 1), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "shotsworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "SpawnPools");
}
