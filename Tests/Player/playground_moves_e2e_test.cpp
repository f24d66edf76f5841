// End to end on the executable: the main character's ground moves on the playground ("lv\play"). A pad
// script spins it at the start (B), turns it left and sprints it (Y held with the stick) across the
// ground beside the ramp, lets the sprint go, and jumps and butt-bounces (X in the air) down onto the
// ground. The log shows the states in that order; the frames of the spin, the sprint, the jump and
// after the landing are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before
// keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The playground's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1500-1504 B\n"               // the spin
    "1560-1570 stick=-127,0\n"    // turning left
    "1575-1615 Y stick=0,127\n"   // the sprint: its charge, then the run, let go short of the step
    "1700-1704 A\n"               // a jump
    "1715-1719 X\n";              // and the butt-bounce from it
constexpr int kSpinning = 1520, kSprinting = 1610, kJumping = 1710, kLanded = 1780;
constexpr int kFrames = 1800;
const std::vector<int> kShots = {kSpinning, kSprinting, kJumping, kLanded};
const char* const kNames[4] = {"moves_spinning", "moves_sprinting", "moves_jumping", "moves_landed"};

}  // namespace

TEST(PlaygroundMoves, TheCharacterSpinsSprintsAndButtBouncesAlikeInTwoRuns) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("moves"), "lv/play", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("moves"), "lv/play", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"world 'playground': SUCCESS",
                                          hero + "enters Move",
                                          hero + "enters Attack",  // the spin
                                          hero + "enters Move",
                                          hero + "enters Sprint",
                                          hero + "enters Move",  // the button let go
                                          hero + "enters Jump",
                                          hero + "enters ButtBounce",
                                          hero + "enters Move",  // landed
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // The sprint is let go before it runs into anything: the character is never knocked back.
  EXPECT_EQ(first.log.find(hero + "enters Hit"), std::string::npos) << first.log;
  // Away from the enemies' patch: none of them notices the character.
  EXPECT_EQ(first.log.find("CPropPlatformEnemy: "), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "playground");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
