// End to end on the executable: the enemy kinds' level ("enemiesworld", started from "lv\enemies") on the
// playground's scenery, one enemy of each kind placed by the world-script writer. The main character
// stands at the start on the patch where the gunner (a patrolling enemy) and the bubbler (a bursting
// enemy) may go for it: the attack list grants both, the bubbler starts blowing up its bubble and the
// gunner runs up, winds up and swings; its swing's animation event "FireProjectileAtPlayer" takes the
// shot from the projectile pool and sends it at the player, whose hit state it sets off. Four seconds
// after it began inflating the bubbler bursts beside the player, hurting it again, blowing it away and
// staggering the gunner, which goes for the player again and sends a second shot after it (in flight in
// the burst's frame). The spitting enemy, the player far beyond its sight, comes up, looks about and hides without
// ever firing; the armoured, tethered and ramming enemies, out of reach, stand. The log shows the states
// in that order; the frames standing, the gunner winding up, the player recoiling from the shot (fired
// from just in front of the gunner, it reaches the player at once), the bubble and the burst are kept
// as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs
// give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the game steps at 50 frames a second.
constexpr int kStanding = 1430, kWindingUp = 1480, kShotHits = 1488, kBubble = 1600, kBurst = 1660;
constexpr int kFrames = 1900;
const std::vector<int> kShots = {kStanding, kWindingUp, kShotHits, kBubble, kBurst};
const char* const kNames[5] = {"enemies_standing", "enemies_winding_up", "enemies_shot_hits", "enemies_bubble",
                               "enemies_burst"};

}  // namespace

TEST(EnemyKinds, TheGunnersShotHitsThePlayerTheBubblerBurstsAndTheSpitterNeverFiresTheSameOnEveryRun) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("enemies_e2e"), "lv/enemies", kFrames, kShots);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("enemies_e2e"), "lv/enemies", kFrames, kShots);
  // The enemies by name: "Gunner", "Bubbler" and "Spitter"; the main character "Hero".
  const std::string gunner = "CPropPlatformEnemy: 4ca2d81e ", bubbler = "CPropPlatformEnemy: f02e7b24 ",
                    spitter = "CPropPlatformEnemy: 90c996c7 ", hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> road = {"CFMode_World::SetWorld: world 'enemiesworld' path ''",
                                         "world 'enemiesworld': SUCCESS",
                                         hero + "enters Move",
                                         // Both granted by the attack list.
                                         bubbler + "enters Inflate",
                                         gunner + "enters Attack",
                                         // The gunner's shot: the player's hit state, knocked back.
                                         hero + "enters Hit",
                                         hero + "enters Move",
                                         // The fuse runs out beside the player.
                                         bubbler + "enters Kabooooooom!",
                                         hero + "enters Hit",
                                         gunner + "enters Hit",
                                         gunner + "enters Attack",
                                         // Beyond its sight the spitter comes up, looks about and hides.
                                         spitter + "enters Boo!",
                                         spitter + "enters Look Around",
                                         spitter + "enters Eek Hide!",
                                         spitter + "enters Idle"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, road));
  // The first hit is the shot's: it comes while the bubbler still inflates.
  const size_t burst = first.log.find(bubbler + "enters Kabooooooom!");
  EXPECT_LT(first.log.find(hero + "enters Hit"), burst) << first.log;
  // The bubbler bursts once, and the second shot does not reach the player within the run: the player is
  // hit by the first shot and by the burst, and by nothing after.
  const size_t shotHit = first.log.find(hero + "enters Hit"), burstHit = first.log.find(hero + "enters Hit", burst);
  EXPECT_EQ(first.log.find(hero + "enters Hit", shotHit + 1), burstHit) << first.log;
  EXPECT_EQ(first.log.find(hero + "enters Hit", burstHit + 1), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find(bubbler + "enters Kabooooooom!", burst + 1), std::string::npos) << first.log;
  // The spitter never fires, the player never dies.
  EXPECT_EQ(first.log.find(spitter + "enters Fire"), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "enemiesworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Enemies");
}
