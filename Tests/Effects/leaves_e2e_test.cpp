// End to end on the executable: the start world "lv\leaves" starts the leaves level through the
// transition world. Leaves fall in their zone ahead of the main character and settle on the ground; a
// wind cone switched on by the level's director blows across them; a twister is switched on, grows and
// sweeps them up while a "Move Light Shaft" sends the light shaft from its first spot to the other. The frames are
// kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs
// give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelLeaves.h"

namespace {

// The level's first update comes at about frame 1425 of a run, as the playground's.
constexpr int kLevelFirstFrame = 1425;
enum Shot { kSettled, kBlowing, kTwister, kShaftMoved, kShotCount };
const std::vector<int> kShots = {kLevelFirstFrame + qftools::kSampleLeavesConeOnFrame - 5,
                                 kLevelFirstFrame + qftools::kSampleLeavesConeOnFrame + 60,
                                 kLevelFirstFrame + qftools::kSampleLeavesTwisterFrame + 70,
                                 kLevelFirstFrame + qftools::kSampleLeavesShaftMoveFrame + 130};
const char* const kNames[kShotCount] = {"leaves_settled", "leaves_blowing", "leaves_twister", "leaves_shaft_moved"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleLeavesShaftMoveFrame + 140;

/// The pixels of the part that differ between the two frames.
int Differing(const qftest::Image& a, const qftest::Image& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

}  // namespace

TEST(LeavesWorld, LeavesSettleTheConeBlowsThemATwisterGrowsAndTheShaftMovesAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("leaves"), "lv/leaves", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("leaves"), "lv/leaves", kFrames, kShots);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'leaves' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'leavesworld' path ''",
                                               "world 'leavesworld': SUCCESS", "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, "leavesworld", {"Falling leaves:", "CFxLightShaft:"});
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;
  // Parts of the view (the main character stands in the middle): the band of settled leaves beyond
  // it, the wind cone's mouth on the left, the twister top left, the shaft's first spot top right and
  // the foot of its second spot.
  EXPECT_GT(Differing(shot[kSettled], shot[kBlowing], 0, 130, 80, 220), 1000) << "the cone blows on the left";
  EXPECT_GT(Differing(shot[kSettled], shot[kBlowing], 150, 185, 500, 230), 50) << "and stirs the leaves";
  EXPECT_GT(Differing(shot[kBlowing], shot[kTwister], 0, 0, 120, 80), 1000) << "the twister grows";
  EXPECT_GT(Differing(shot[kBlowing], shot[kTwister], 150, 185, 500, 230), 1000) << "and sweeps the leaves away";
  EXPECT_GT(Differing(shot[kBlowing], shot[kShaftMoved], 400, 0, 640, 110), 2000) << "the shaft left its first spot";
  EXPECT_GT(Differing(shot[kBlowing], shot[kShaftMoved], 130, 78, 190, 100), 300) << "and stands on the second";
}
