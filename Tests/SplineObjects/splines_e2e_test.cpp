// End to end on the executable: the spline objects' level ("lv\splines"), the playground's scenery and
// main character. A pad script sprints the character (Y held with the stick) up its lane into the back
// of the sprint block, which the blow pushes on to the next knot of its track while the character is
// thrown back; once it has landed it sprints into it again, and the block goes on to the track's end,
// level with the two crates bobbing and tilting either side of the lane. Beyond them the gliding
// platform goes to and fro across the lane all the while. The log shows the states in that order; the
// frames before the first push, after each and at the end are kept as goldens (QF_REGEN_GOLDEN=1
// writes them afresh; look at them before keeping them), and two runs give the same frames and log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1450-1500 Y stick=0,127\n"   // the first sprint: its charge, then the run into the block
    "1600-1660 Y stick=0,127\n";  // the second, once the character has landed
constexpr int kBefore = 1440, kFirstPush = 1520, kAtTheMiddleKnot = 1600, kSecondPush = 1680, kAtTheEnd = 1820;
constexpr int kFrames = 1830;
const std::vector<int> kShots = {kBefore, kFirstPush, kAtTheMiddleKnot, kSecondPush, kAtTheEnd};
const char* const kNames[5] = {"splines_before", "splines_first_push", "splines_middle_knot", "splines_second_push",
                               "splines_at_the_end"};

}  // namespace

TEST(SplineObjectsLevel, TheCharacterPushesTheSprintBlockPastTheBobbingCratesAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("splines"), "lv/splines", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("splines"), "lv/splines", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  // Each sprint ends head first against the block: the character is knocked back and up, and lands.
  const std::vector<std::string> lines = {"world 'splinesworld': SUCCESS",
                                          hero + "enters Move",
                                          hero + "enters Sprint",
                                          hero + "enters Hit",
                                          hero + "enters Jump",
                                          hero + "enters Move",
                                          hero + "enters Sprint",
                                          hero + "enters Hit",
                                          hero + "enters Jump",
                                          hero + "enters Move",
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "splinesworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "SplineObjects");
}
