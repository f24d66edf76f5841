// End to end on the executable: the sample disc's start world "lv\effects", once the game has booted
// into its front end, starts the effects' level "effectsworld" through the transition world. Its
// director switches the group "Effects" (a particle fountain, sparks and trail particles) on with
// "Switch On Effect Recursive" and off again with "Switch Off Effect Recursive". The frames before,
// during and after are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before
// keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The level's first update comes at about frame 1450 of a run, as for the screen effects' level.
constexpr int kLevelFirstFrame = 1450;
constexpr int kBefore = kLevelFirstFrame + qftools::kSampleEffectsOnFrame - 30;
constexpr int kDuring = kLevelFirstFrame + qftools::kSampleEffectsOnFrame + 90;
constexpr int kAfter = kLevelFirstFrame + qftools::kSampleEffectsOffFrame + 200;  // every particle gone
constexpr int kFrames = kAfter + 10;
const std::vector<int> kShots = {kBefore, kDuring, kAfter};
const char* const kNames[3] = {"effects_before", "effects_during", "effects_after"};

}  // namespace

TEST(EffectsWorld, TheGroupOfEffectsIsSwitchedOnAndOffWholeAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("effects"), "lv/effects", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("effects"), "lv/effects", kFrames, kShots);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'effects' path 'lv\\'", "world 'effects': SUCCESS",
                           "CGlobalData: pushing FullFrontEnd", "world 'transab': SUCCESS",
                           "CFMode_World::SetWorld: world 'effectsworld' path ''", "CGlobalData: pushing Level",
                           "effectsworld loaded, 2 resources", "world 'effectsworld': SUCCESS",
                           "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p + 1;
  }
  for (const char* bad : {"'effectsworld' failed", "the run failed", "DUBIOUS", "refused", "ERROR", "WARNING",
                          "unknown entity class"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir))
      << "the same log in both runs";
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(first.shots[i].width, 0) << kNames[i];
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << kNames[i] << ": the same frame in both runs";
  }
  EXPECT_NE(first.shots[1].rgb, first.shots[0].rgb) << "the effects show once switched on";
  EXPECT_EQ(first.shots[2].rgb, first.shots[0].rgb) << "and are gone once they have run down";
  for (int i = 0; i < 3; ++i)
    qftest::ExpectGolden(first.shots[i], "Effects", kNames[i], first.dir + qftest::ShotFile(kShots[i]));
}
