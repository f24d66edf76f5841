// End to end on the executable: the sample disc's start world "lv\screenfx", once the game has booted
// into its front end, starts the screen effects' level "screenfxworld" through the transition world.
// The level's director adds a bloom (attack 2 s, sustain 1 s, decay 2 s, threshold 180), switches
// the screen blur on and fades it out with "Screen Blur Set Alpha", then switches the heat haze on
// over the right-hand box. The frames before the bloom, at full bloom, with the blur and with the
// haze are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them),
// and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The level's first update comes at about frame 1450 of a run; the shots follow its director.
constexpr int kLevelFirstFrame = 1450;
constexpr int kBeforeBloom = kLevelFirstFrame + qftools::kSampleScreenFxBloomFrame - 50;
constexpr int kFullBloom = kLevelFirstFrame + qftools::kSampleScreenFxBloomFrame + 125;  // 2.5 s in
constexpr int kWithBlur = kLevelFirstFrame + qftools::kSampleScreenFxBlurOnFrame + 50;
constexpr int kWithHaze = kLevelFirstFrame + qftools::kSampleScreenFxHazeFrame + 50;
constexpr int kFrames = kWithHaze + 10;
const std::vector<int> kShots = {kBeforeBloom, kFullBloom, kWithBlur, kWithHaze};
const char* const kNames[4] = {"screenfx_before_bloom", "screenfx_full_bloom", "screenfx_blur", "screenfx_haze"};

}  // namespace

TEST(ScreenFxWorld, TheBloomTheBlurAndTheHazeShowInTurnAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("screenfx"), "lv/screenfx", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("screenfx"), "lv/screenfx", kFrames, kShots);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'screenfx' path 'lv\\'", "world 'screenfx': SUCCESS",
                           "CGlobalData: pushing FullFrontEnd", "world 'transab': SUCCESS",
                           "CFMode_World::SetWorld: world 'screenfxworld' path ''", "CGlobalData: pushing Level",
                           "screenfxworld loaded, 2 resources", "world 'screenfxworld': SUCCESS",
                           "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p + 1;
  }
  for (const char* bad : {"'screenfxworld' failed", "the run failed", "DUBIOUS", "refused", "ERROR", "HZMK",
                          "unknown entity class", "layout 0x"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir))
      << "the same log in both runs";
  for (int i = 0; i < 4; ++i) {
    ASSERT_GT(first.shots[i].width, 0) << kNames[i];
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << kNames[i] << ": the same frame in both runs";
  }
  // The bloom brightens the sky; the blur and the haze change the picture from the plain one.
  const qftest::Image& plain = first.shots[0];
  const auto blue = [](const qftest::Image& im) { return (int)(im.At(100, 100) & 0xFF); };
  EXPECT_GT(blue(first.shots[1]), blue(plain)) << "the sky brighter at full bloom";
  EXPECT_NE(first.shots[2].rgb, plain.rgb) << "the blur";
  EXPECT_NE(first.shots[3].rgb, plain.rgb) << "the haze";
  for (int i = 0; i < 4; ++i)
    qftest::ExpectGolden(first.shots[i], "ScreenEffects", kNames[i], first.dir + qftest::ShotFile(kShots[i]));
}
