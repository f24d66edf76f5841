// End to end on the executable: in the effects' level "effectsworld" (started from "lv\effects"), a
// field of placed sprites stands over the left of the floor from the start; once the older effects
// have run their course an old film and a star field are shown, and then a caption is switched on,
// drawn at the halftone's priority so that the dots of the effects' level cover it. Frames are kept as
// goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs give the
// same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelOverlays.h"

namespace {

// The level's first update comes at frame 1424 of a run; the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1424;
enum Shot { kBefore, kFilm, kCaption, kShotCount };
const std::vector<int> kShots = {kLevelFirstFrame + qftools::kSampleOverlaysOnFrame - 5,
                                 kLevelFirstFrame + qftools::kSampleOverlaysOnFrame + 10,
                                 kLevelFirstFrame + qftools::kSampleCaptionFrame + 15};
const char* const kNames[kShotCount] = {"overlays_before", "overlays_film", "overlays_caption"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleCaptionFrame + 25;

/// A part of the frame.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kWhole = {0, 0, 640, 512};

int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

}  // namespace

TEST(EffectsWorld, SpritesStandOverTheFloorAndTheOldFilmStarsAndHalftoneDrawOverTheScene) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("overlays"), "lv/effects", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("overlays"), "lv/effects", kFrames, kShots);
  EXPECT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'effectsworld' path ''",
                                               "effectsworld loaded, 11 resources", "world 'effectsworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "effectsworld");
  EXPECT_EQ(first.log.find("attract movie"), std::string::npos) << "the level ran undisturbed";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;
  // The old film tints the whole picture.
  EXPECT_GT(Differing(shot[kFilm], shot[kBefore], kWhole), 200000) << "the old film is over the scene";
  EXPECT_GT(Differing(shot[kCaption], shot[kFilm], kWhole), 1000) << "the caption and its dots";
}
