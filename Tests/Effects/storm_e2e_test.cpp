// End to end on the executable: the start world "lv\storm" starts the thunderstorm's world, where a
// director switches on a lightning sky whose flashes are all big, a camp fire and a backdrop fire, a
// glowing lamp, a spinning blade's swipe, target points over a button and two hangings, and later
// removes the button. Frames: the fires at full strength between flashes, a big flash taking over the
// level's lighting, the swipe behind the spinning blade, and the button gone with its markers. They
// are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two
// runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelStorm.h"

namespace {

// The level's first update comes at frame 1424 of a run; the game steps at 50 frames a second. The
// sky's generator is seeded, so its flashes come at the same frames in every run: the first big one
// holds the level's lighting from about 80 frames into the level for about a second.
constexpr int kLevelFirstFrame = 1424;
enum Shot { kFires, kFlash, kSwipe, kPressed, kShotCount };
const std::vector<int> kShots = {kLevelFirstFrame + 60, kLevelFirstFrame + 96, kLevelFirstFrame + 140,
                                 kLevelFirstFrame + qftools::kSampleStormPressFrame + 30};
const char* const kNames[kShotCount] = {"storm_fires", "storm_flash", "storm_swipe", "storm_pressed"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleStormPressFrame + 40;

/// A part of the frame.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kGround = {250, 330, 350, 400};  // the floor between the fires
constexpr Box kButton = {360, 400, 430, 460};  // the button's front

/// The sum of the part's channels.
long long Brightness(const qftest::Image& a, const Box& box) {
  long long n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned int c = a.At(x, y);
      n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    }
  return n;
}

/// The pixels of the part that differ between the two frames.
int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

}  // namespace

TEST(StormWorld, FiresGlowsSwipeMarkersAndABigFlashUnderTheLightningSkyAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("storm"), "lv/storm", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("storm"), "lv/storm", kFrames, kShots);
  EXPECT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'stormworld' path ''",
                                               "world 'stormworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "stormworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;

  // The big flash takes the level's own lighting (its ambient colour with it) away from the floor;
  // between flashes the level has it back.
  EXPECT_LT(Brightness(shot[kFlash], kGround), Brightness(shot[kFires], kGround) / 4) << "the level's rig taken";
  const long long calm = Brightness(shot[kFires], kGround);
  EXPECT_NEAR(Brightness(shot[kSwipe], kGround), calm, calm / 20) << "the level's rig given back";
  // The pressed button is gone and its markers with it: the floor shows where it stood.
  EXPECT_GT(Differing(shot[kPressed], shot[kSwipe], kButton), (kButton.x1 - kButton.x0) * (kButton.y1 - kButton.y0) / 2)
      << "the button and its markers gone";
}
