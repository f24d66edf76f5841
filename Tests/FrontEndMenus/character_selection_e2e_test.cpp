// End to end on the executable: the start world "lv\select" starts the character selection through the
// transition world. The light shaft stands on the middle character; left on the cross does nothing (the
// left character is locked on a new game), right moves the shaft onto the right character, and A (the
// sample's start action) confirms it, whose world, level B, is loaded through the transition the selection prepared. The
// frames are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them),
// and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

const char* const kPadInput = "1500-1505 LEFT\n1560-1565 RIGHT\n1700-1702 A\n";
enum Shot { kMiddle, kAfterLeft, kRight, kShotCount };
const std::vector<int> kShots = {1495, 1545, 1690};
const char* const kNames[kShotCount] = {"select_middle", "select_after_left", "select_right"};
constexpr int kFrames = 1950;

}  // namespace

TEST(CharacterSelectionWorld, LeftDoesNothingRightMovesTheShaftAndStartReachesTheRightCharactersWorld) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("select"), "lv/select", kFrames, kShots, kPadInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("select"), "lv/select", kFrames, kShots, kPadInput);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'select' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'selectworld' path ''",
                                               "world 'selectworld': SUCCESS",
                                               "CFMode_World::SetWorld: world 'levelb' path ''", "world 'levelb': SUCCESS"}));
  EXPECT_EQ(first.log.find("world 'levela'"), std::string::npos) << "the prepared next world was replaced";
  qftest::ExpectNoLevelErrors(first, "selectworld");
  // Left changes nothing: the frames before and after it are alike; right moves the shaft.
  ASSERT_EQ(first.shots.size(), kShots.size());
  EXPECT_EQ(first.shots[kMiddle].rgb, first.shots[kAfterLeft].rgb) << "left does nothing";
  EXPECT_NE(first.shots[kAfterLeft].rgb, first.shots[kRight].rgb) << "right moves the shaft";
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir)) << "the same log in both runs";
  for (size_t i = 0; i < kShots.size(); ++i) {
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << kNames[i] << ": the same frame in both runs";
    qftest::ExpectGolden(first.shots[i], "FrontEndMenus", kNames[i], first.dir + qftest::ShotFile(kShots[i]));
  }
}
