// End to end on the executable: the giant-robot section ("lv\giant"). A pad script walks the giant
// up its lane until the walk becomes a jog and it runs head-on into the first crate (stunned), then
// punches a three-hit combo into the crate (A pressed in each punch's window but the last) and
// stomps (Y). The frames of the walk, the stun, the three punches and the stomp's shockwave are kept
// as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs
// give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The section's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1440-1525 stick=0,127\n"  // the walk, the jog and the crate
    "1540-1543 A\n"            // the first punch
    "1556-1559 A\n"            // in its window: the second
    "1575-1578 A\n"            // in the second's window: the third
    "1700-1703 Y\n";           // the stomp
constexpr int kFrames = 1780;
const std::vector<int> kShots = {1470, 1515, 1555, 1585, 1605, 1720};
const char* const kNames[6] = {"giant_walking", "giant_stunned", "giant_punch1", "giant_punch2", "giant_punch3",
                               "giant_stomp"};

}  // namespace

TEST(GiantSection, TheGiantWalksJogsIntoACrateAndPunchesAndStompsAlikeInTwoRuns) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("giant"), "lv/giant", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("giant"), "lv/giant", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'giantworld': SUCCESS", hero + "enters GiantNimbrel",
                                               "Resource list is clean"}));
  // The giant stays a giant throughout: the crate stuns it in place, and the hazard is off its lane.
  for (const char* state : {"enters Trip", "enters GiantHit", "enters Death", "enters Move"})
    EXPECT_EQ(first.log.find(hero + state), std::string::npos) << state << "\n" << first.log;
  qftest::ExpectNoLevelErrors(first, "giantworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
