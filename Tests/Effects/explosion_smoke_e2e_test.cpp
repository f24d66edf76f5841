// End to end on the executable: in the effects' level "effectsworld" (started from "lv\effects" as the
// other effects are), the director sets off the explosion over the floor with "faSwitchOnEffect"
// (burning streakers, a glow on the ground below it and a shake of the camera, weakened by its
// distance) and later switches the plume of hot-rod smoke on and off again along its spline. Frames
// are kept as goldens at 0.1, 1.0 and 2.0 s of the explosion and after it has finished, and of the
// smoke growing, grown, running off the spline and gone (QF_REGEN_GOLDEN=1 writes them afresh; look
// at them before keeping them); two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The level's first update comes at about frame 1422 of a run; the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1422;
constexpr int kBang = kLevelFirstFrame + qftools::kSampleExplosionFrame;
constexpr int kSmokeOn = kLevelFirstFrame + qftools::kSampleSmokeOnFrame;
constexpr int kSmokeOff = kLevelFirstFrame + qftools::kSampleSmokeOffFrame;
constexpr int kSecond = 50;

enum Shot { kBefore, kBang01, kBang10, kBang20, kBangOver, kGrowing, kGrown, kRunningOff, kSmokeGone, kShotCount };
const std::vector<int> kShots = {kBang - 8,
                                 kBang + kSecond / 10,
                                 kBang + kSecond,
                                 kBang + 2 * kSecond,
                                 kBang + 3 * kSecond,  // the explosion lasts 2.5 s
                                 kSmokeOn + kSecond / 2,
                                 kSmokeOn + 2 * kSecond,
                                 kSmokeOff + kSecond * 3 / 10,
                                 kSmokeOff + kSecond * 5 / 2};
const char* const kNames[kShotCount] = {"blast_before", "blast_0_1s",    "blast_1_0s",     "blast_2_0s", "blast_over",
                                        "smoke_growing", "smoke_grown", "smoke_running_off", "smoke_gone"};
constexpr int kFrames = kSmokeOff + kSecond * 5 / 2 + 10;

/// A part of the frame: the explosion's (right of the box, above the floor), the smoke's (left of
/// the box) and the far left of the horizon, where nothing is drawn but the floor's edge against the sky.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kBlastArea = {350, 100, 560, 345};
constexpr Box kSmokeArea = {100, 150, 290, 360};
constexpr Box kHorizon = {0, 270, 120, 350};

/// The pixels of the part that differ between the two frames.
int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

}  // namespace

TEST(EffectsWorld, TheExplosionGoesOffAndShakesTheCameraAndTheSmokeRunsOffItsSpline) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("blast"), "lv/effects", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("blast"), "lv/effects", kFrames, kShots);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'effectsworld' path ''", "effectsworld loaded, 11 resources",
                           "world 'effectsworld': SUCCESS"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p + 1;
  }
  for (const char* bad : {"the run failed", "DUBIOUS", "refused", "ERROR", "WARNING", "unknown entity class", "inert"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir))
      << "the same log in both runs";
  const std::vector<qftest::Image>& shot = first.shots;
  for (int i = 0; i < kShotCount; ++i) {
    ASSERT_GT(shot[i].width, 0) << kNames[i];
    EXPECT_EQ(shot[i].rgb, second.shots[i].rgb) << kNames[i] << ": the same frame in both runs";
  }

  // The explosion shows through its 2.5 s, changing as it goes, and is gone once it has finished.
  for (int i : {kBang01, kBang10, kBang20}) {
    EXPECT_GT(Differing(shot[i], shot[kBefore], kBlastArea), 2000) << kNames[i] << ": the explosion shows";
    EXPECT_GT(Differing(shot[i], shot[i - 1], kBlastArea), 2000) << kNames[i] << ": it has moved on";
  }
  EXPECT_EQ(Differing(shot[kBangOver], shot[kBefore], kBlastArea), 0) << "nothing is left of it";
  // The shake: at 0.1 s the camera has moved (the far horizon with it), by 1.0 s its 20/60 s are over.
  EXPECT_GT(Differing(shot[kBang01], shot[kBefore], kHorizon), 50) << "the camera shakes";
  EXPECT_EQ(Differing(shot[kBang10], shot[kBefore], kHorizon), 0) << "and is back in its place";

  // The smoke: not there before it is switched on, growing, grown, running off and gone.
  EXPECT_EQ(Differing(shot[kBangOver], shot[kBefore], kSmokeArea), 0) << "the smoke waits for its switch";
  for (int i : {kGrowing, kGrown, kRunningOff}) {
    EXPECT_GT(Differing(shot[i], shot[kBefore], kSmokeArea), 300) << kNames[i] << ": the smoke shows";
    EXPECT_GT(Differing(shot[i], shot[i - 1], kSmokeArea), 300) << kNames[i] << ": and has changed";
  }
  EXPECT_EQ(Differing(shot[kSmokeGone], shot[kBefore], kSmokeArea), 0) << "the smoke has run off and finished";
  EXPECT_EQ(Differing(shot[kSmokeGone], shot[kBefore], kBlastArea), 0);

  for (int i = 0; i < kShotCount; ++i)
    qftest::ExpectGolden(shot[i], "Effects", kNames[i], first.dir + qftest::ShotFile(kShots[i]));
}
