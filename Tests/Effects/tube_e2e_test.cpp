// End to end on the executable: the start world "lv\tube" starts the spline tube's world, where the
// tube follows a chain of two splines under spline managers and the camera rides along the first and
// on along the second, over a goo pool lying on the tube's floor; a timed "SetSplineTubeEffectAlpha"
// fades the tube out over a second and another back in. Frames are kept as goldens (QF_REGEN_GOLDEN=1
// writes them afresh; look at them before keeping them); two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelTube.h"

namespace {

// The level's first update comes at about frame 1424 of a run; the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1424;
enum Shot { kShown, kHalf, kGone, kBack, kShotCount };
const std::vector<int> kShots = {kLevelFirstFrame + qftools::kSampleTubeFadeOutFrame - 10,
                                 kLevelFirstFrame + qftools::kSampleTubeFadeOutFrame + 25,  // half a second of one
                                 kLevelFirstFrame + qftools::kSampleTubeFadeOutFrame + 70,
                                 kLevelFirstFrame + qftools::kSampleTubeFadeInFrame + 40};
const char* const kNames[kShotCount] = {"tube_shown", "tube_half", "tube_gone", "tube_back"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleTubeFadeInFrame + 50;

/// The brightness of the frame: the sum of its pixels' channels.
long long Brightness(const qftest::Image& a) {
  long long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned int c = a.At(x, y);
      n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    }
  return n;
}

/// The pixels of the frame's lower half lit warm and bright: the goo (its texture the fire's).
int Goo(const qftest::Image& a) {
  int n = 0;
  for (int y = a.height / 2; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned int c = a.At(x, y);
      n += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 190;
    }
  return n;
}

}  // namespace

TEST(TubeWorld, TheTubeDrawsAlongItsChainAroundTheRidingCameraOverTheGooFadesOutAndBackAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("tube"), "lv/tube", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("tube"), "lv/tube", kFrames, kShots);
  EXPECT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'tubeworld' path ''",
                                               "world 'tubeworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "tubeworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;
  const long long clear = Brightness(shot[kGone]);
  EXPECT_GT(Brightness(shot[kShown]), clear + clear / 2) << "the tube drawn around the view";
  EXPECT_GT(Brightness(shot[kHalf]), clear) << "half faded";
  EXPECT_LT(Brightness(shot[kHalf]), Brightness(shot[kShown])) << "fainter than shown";
  EXPECT_GT(Brightness(shot[kBack]), Brightness(shot[kHalf])) << "shown again";
  // The goo lies on the floor ahead while the camera rides the first spline, and is left behind once it
  // rides on along the second.
  EXPECT_GT(Goo(shot[kShown]), 5000) << "the goo ahead";
  EXPECT_EQ(Goo(shot[kBack]), 0) << "the goo left behind on the first spline";
}
