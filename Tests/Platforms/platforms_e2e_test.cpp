// End to end on the executable: the platform run of the platforms level ("lv\platforms"), on the
// playground's scenery. A pad script holds the stick forward: the character walks onto the lift at the
// foot of the plateau's wall, whose condition starts it, and rides it up to the plateau, where it
// stops; it walks across the plateau onto the turntable turning past its far edge and rides it, then
// stands on the blue see-saw of the pair beside it; it jumps from there onto the crumbling platform and,
// before that shakes and falls, jumps right onto the landing; some seconds later the crumbling platform
// is back in its place. The log shows the states in that order; the frames of the ride up, the
// turntable, the see-saws, the jump, the crumbling platform gone and
// the crumbling platform back are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them
// before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1450-1540 stick=0,127\n"  // onto the lift, which rises, against the plateau's wall
    "1680-1740 stick=0,127\n"  // across the plateau onto the turntable, and riding it
    "1786-1803 stick=0,127\n"  // onto the blue see-saw, which sinks as the red one rises
    "1876-1915 stick=0,127\n"  // a jump up onto the crumbling platform
    "1881-1885 A\n"
    // and, before it falls, a jump right onto the landing, the stick held until the character is well
    // over it (let go sooner, the jump came down at the landing's corner, where only the character's
    // round foot held it, or in the gap short of it)
    "1965-1995 stick=127,0\n"
    "1967-1971 A\n";
constexpr int kRiding = 1600, kTurning = 1770, kSeeSaw = 1870, kJumping = 1900, kFalling = 2010,
              kBack = 2820;
constexpr int kFrames = 2830;
const std::vector<int> kShots = {kRiding, kTurning, kSeeSaw, kJumping, kFalling, kBack};
const char* const kNames[6] = {"platforms_lift", "platforms_turntable", "platforms_seesaw",
                               "platforms_jump", "platforms_crumbled",  "platforms_respawned"};

}  // namespace

TEST(PlatformsLevel, TheCharacterRidesTheLiftTurntableAndSeeSawAndTheCrumblingPlatformFallsAndReturnsAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("platforms"), "lv/platforms", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("platforms"), "lv/platforms", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"world 'platformsworld': SUCCESS", hero + "enters Move",
                                          hero + "enters Jump",  // airborne and landed again, twice on the way
                                          hero + "enters Move",
                                          hero + "enters Jump",
                                          hero + "enters Move", "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // The run stays on the platforms: nothing kills the character.
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "platformsworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Platforms");
}
