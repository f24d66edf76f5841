// End to end on the executable: in the effects' level "effectsworld" (started from "lv\effects"), the
// view cuts to the lab beside the stage, where a box tint volume sinking into the floor is switched
// on, then strobing and pulsing halos, a projectile trail riding a spline, snow that the view cuts
// away from and back to, and a sphere light round a box that the camera rides into; later the view
// rides the spline tube, hidden, faded in and given other textures. Frames are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs give the same
// frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelEffects.h"

namespace {

// The level's first update comes at frame 1424 of a run; the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1424;
enum Shot {
  kPlain,
  kTint,
  kHalosA,
  kHalosB,
  kTrail,
  kSnow,
  kSnowAway,
  kSnowBack,
  kSphereOutside,
  kSphereInside,
  kTubeFading,
  kTubeShown,
  kTubeTextures,
  kShotCount
};
const std::vector<int> kShots = {kLevelFirstFrame + qftools::kSampleLabTintFrame - 2,
                                 kLevelFirstFrame + qftools::kSampleLabTintFrame + 6,
                                 kLevelFirstFrame + qftools::kSampleLabHalosFrame + 10,
                                 kLevelFirstFrame + qftools::kSampleLabHalosFrame + 30,
                                 kLevelFirstFrame + qftools::kSampleLabTrailFrame + 17,  // 3.4 m travelled
                                 kLevelFirstFrame + qftools::kSampleLabSnowFrame + 18,
                                 kLevelFirstFrame + qftools::kSampleLabSnowAwayFrame + 7,
                                 kLevelFirstFrame + qftools::kSampleLabSnowBackFrame + 7,
                                 kLevelFirstFrame + qftools::kSampleLabSphereFrame + 6,
                                 kLevelFirstFrame + qftools::kSampleLabEndFrame - 12,  // the ride over
                                 kLevelFirstFrame + qftools::kSampleLabTubeInFrame + 15,
                                 kLevelFirstFrame + qftools::kSampleLabTubeInFrame + 32,
                                 kLevelFirstFrame + qftools::kSampleLabTubeTextureFrame + 15};
const char* const kNames[kShotCount] = {"lab_plain",      "lab_tint",      "lab_halos_a",   "lab_halos_b",
                                        "lab_trail",      "lab_snow",      "lab_snow_away", "lab_snow_back",
                                        "lab_sphere_out", "lab_sphere_in", "lab_tube_fading", "lab_tube_shown",
                                        "lab_tube_textures"};
constexpr int kFrames = kLevelFirstFrame + qftools::kSampleLabTubeTextureFrame + 20;

/// A part of the frame.
struct Box {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
constexpr Box kWhole = {0, 0, 640, 512};
// Where the tint box meets the floor, and the sky over the floor's right-hand side (the snow's, right
// of the pulsing halo).
constexpr Box kTintFootprint = {110, 355, 285, 405};
constexpr Box kSnowSky = {380, 60, 620, 300};

unsigned int Channel(unsigned int c, int shift) { return (c >> shift) & 0xFF; }

int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

/// The pixels of the part near white: flakes, a lit halo's core.
int White(const qftest::Image& a, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned int c = a.At(x, y);
      n += Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200;
    }
  return n;
}

long long Brightness(const qftest::Image& a) {
  long long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned int c = a.At(x, y);
      n += Channel(c, 16) + Channel(c, 8) + Channel(c, 0);
    }
  return n;
}

}  // namespace

TEST(EffectsWorld, TheLabsTintVolumesHalosTrailAndSnowAndTheTubeShowEachInTheirOwnFrames) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("lab"), "lv/effects", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("lab"), "lv/effects", kFrames, kShots);
  EXPECT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'effectsworld' path ''",
                                               "world 'effectsworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "effectsworld");
  EXPECT_EQ(first.log.find("attract movie"), std::string::npos) << "the level ran undisturbed";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
  const std::vector<qftest::Image>& shot = first.shots;
  for (const qftest::Image& s : shot)
    if (s.width <= 0) return;

  // The tint volume changes only the floor inside it.
  int tinted = 0, outside = 0;
  for (int y = 0; y < kWhole.y1; ++y)
    for (int x = 0; x < kWhole.x1; ++x) {
      const unsigned int before = shot[kPlain].At(x, y), after = shot[kTint].At(x, y);
      if (before == after) continue;
      ++tinted;
      outside += !kTintFootprint.Holds(x, y);
    }
  EXPECT_GT(tinted, 2000) << "the floor inside the box is tinted";
  EXPECT_EQ(outside, 0) << "and nothing else";

  // The strobes are lit at different moments; the trail and the snow add what was not there.
  EXPECT_GT(Differing(shot[kHalosA], shot[kHalosB], kWhole), 200) << "the strobes flash";
  EXPECT_EQ(Differing(shot[kHalosA], shot[kTint], kTintFootprint), 0) << "the halos stand above the floor";
  EXPECT_GT(Differing(shot[kTrail], shot[kHalosB], kWhole), 300) << "the trail";
  EXPECT_GT(White(shot[kSnow], kSnowSky), White(shot[kTrail], kSnowSky) + 300) << "snow falls";
  EXPECT_GT(Differing(shot[kSnowAway], shot[kSnow], kWhole), 10000) << "the stage's view";
  EXPECT_LT(White(shot[kSnowAway], kSnowSky), 100) << "no snow there";
  EXPECT_GT(White(shot[kSnowBack], kSnowSky), White(shot[kTrail], kSnowSky) + 300) << "the snow is still there";

  // Inside the sphere light the box it stands round fills the view, tinted.
  EXPECT_GT(Differing(shot[kSphereInside], shot[kSphereOutside], kWhole), 50000) << "the camera rode in";

  // The tube: fading in, shown, and with other textures.
  EXPECT_LT(Brightness(shot[kTubeFading]), Brightness(shot[kTubeShown])) << "fading in";
  EXPECT_GT(Differing(shot[kTubeTextures], shot[kTubeShown], kWhole), 50000) << "other textures";
}
