// End to end on the executable: the stretch-arms section ("lv\arms"). A pad script stretches the arms
// (Z) at the pickup on the ledge ahead (the hands bring it back and it is collected), walks the
// character to the ground's edge, and stretches them again at the grapple point over the gap: the
// character jumps, swings under the point and is flung across onto the far side. The frames of the
// fetch, the walk, the grapple, the swing and the landing are kept as goldens (QF_REGEN_GOLDEN=1
// writes them afresh; look at them before keeping them), and two runs give the same frames and log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The section's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1450-1453 Z\n"               // the fetch
    "1505-1545 stick=0,127\n"     // to the edge
    "1550-1553 Z\n";              // the grapple
constexpr int kFrames = 1720;
const std::vector<int> kShots = {1475, 1490, 1530, 1565, 1585, 1605, 1700};
const char* const kNames[7] = {"arms_fetching", "arms_fetched", "arms_walking", "arms_grappling",
                               "arms_flung",    "arms_swinging", "arms_landed"};

}  // namespace

TEST(StretchArmsSection, TheCharacterFetchesThePickupThenGrapplesSwingsAndIsFlungAcrossAlikeInTwoRuns) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("arms"), "lv/arms", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("arms"), "lv/arms", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'armsworld': SUCCESS", hero + "enters Move",
                                               hero + "enters StretchArms",  // the fetch
                                               hero + "enters Move", hero + "enters StretchArms",
                                               hero + "enters Jump",  // flung
                                               hero + "enters Move",  // landed on the far side
                                               "Resource list is clean"}));
  // The arms find their hands and sleeves, and the fling clears the gap.
  for (const char* bad : {"CStretchArm: ", "enters Death"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  qftest::ExpectNoLevelErrors(first, "armsworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
