// End to end on the executable: the sample disc's HUD level ("lv\hud") on the playground. A pad script
// walks the main character up the ramp through three floating Zs and over the line that shows the
// game information and the first objective. The log shows the Zs taken and the message shown; the
// frames of the Z count sliding on, of the message with the objective counter, and of the HUD after
// the count's on-screen time are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them
// before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelHud.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the walk follows it.
const char* const kPlayerInput = "1450-1580 stick=0,127\n";
constexpr int kFirstZ = 1500, kInfo = 1560, kCountGone = 1640;
constexpr int kFrames = 1660;
const std::vector<int> kShots = {kFirstZ, kInfo, kCountGone};
const char* const kNames[3] = {"hud_z_count_on", "hud_info_and_objective", "hud_after_on_screen_time"};

}  // namespace

TEST(HudWorld, TheZsCountAsTakenTheLineShowsTheMessageAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("hud"), "lv/hud", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("hud"), "lv/hud", kFrames, kShots, kPlayerInput);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'hudworld': SUCCESS", "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleHudWorld);
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "HUD");
}
