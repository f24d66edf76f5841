// End to end on the executable: in the effects' level "effectsworld" (started from "lv\effects"), once
// the older effects have run their course, speed streaks riding the camera are switched on; a timed
// "Set Effect Intensity" 0.5 thins them out and shortens them; the view cuts to a camera looking the
// other way (the streaks come along) and back. Frames are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh;
// look at them before keeping them); two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelStreaks.h"

namespace {

// The level's first update comes at frame 1424 of a run; the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1424;
enum Shot { kBefore, kFull, kHalf, kAway, kBack, kShotCount };
const std::vector<int> kShots = {kLevelFirstFrame + qftools::kSampleStreaksOnFrame - 2,
                                 kLevelFirstFrame + qftools::kSampleStreaksOnFrame + 25,
                                 kLevelFirstFrame + qftools::kSampleStreaksHalfFrame + 35,  // 0.5 s to reach 0.5
                                 kLevelFirstFrame + qftools::kSampleCutAwayFrame + 8,
                                 kLevelFirstFrame + qftools::kSampleCutBackFrame + 5};
const char* const kNames[kShotCount] = {"streaks_before", "streaks_full", "streaks_half", "streaks_away", "streaks_back"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleCutBackFrame + 15;

/// A part of the frame: the sky right of the box, where the streaks show, and the whole frame.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kSkyRight = {330, 0, 640, 300};
constexpr Box kWhole = {0, 0, 640, 512};

/// The pixels of the part that differ between the two frames.
int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

/// The pixels of the part brighter than the sky in every channel: streaks or flakes.
int Bright(const qftest::Image& a, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned int c = a.At(x, y);
      n += ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 235;
    }
  return n;
}

}  // namespace

TEST(EffectsWorld, SpeedStreaksRideTheCameraThinnedOutAndShortenedByTheirIntensity) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("streaks"), "lv/effects", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("streaks"), "lv/effects", kFrames, kShots);
  EXPECT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'effectsworld' path ''",
                                               "effectsworld loaded, 11 resources", "world 'effectsworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "effectsworld");
  EXPECT_EQ(first.log.find("attract movie"), std::string::npos) << "the level ran undisturbed";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;

  // Switched on, streaks fill the sky.
  EXPECT_GT(Bright(shot[kFull], kSkyRight), 4 * Bright(shot[kBefore], kSkyRight) + 400) << "streaks in the sky";
  // At half intensity half as many streaks are drawn, each half as long.
  EXPECT_LT(Bright(shot[kHalf], kSkyRight), Bright(shot[kFull], kSkyRight) * 3 / 4) << "thinned and shortened";
  EXPECT_GT(Bright(shot[kHalf], kSkyRight), Bright(shot[kBefore], kSkyRight)) << "but not gone";
  // Looking the other way the streaks still show: they ride the camera, not the place.
  EXPECT_GT(Differing(shot[kAway], shot[kHalf], kWhole), 100000) << "another view";
  EXPECT_GT(Bright(shot[kAway], kWhole), 100) << "the streaks came along";
  EXPECT_GT(Differing(shot[kBack], shot[kAway], kWhole), 100000) << "the first view again";
  EXPECT_GT(Bright(shot[kBack], kSkyRight), Bright(shot[kBefore], kSkyRight)) << "with its streaks";
}
