// End to end on the executable: the sample disc's bursts level ("lv\bursts") on the playground. The
// main character stands on the stable teleport at the spawn point while it flashes and throws its
// ring, the director's super-nova sends its rays and its flash pulses ahead; then the pad script walks
// it over the line "PowLine", which starts a pooled "gfxTextPow" caption over it. The log shows the
// level loaded clean; the frames of the teleport's flash and ring, of the rays, of the caption's POP
// flash and of the caption swung are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at
// them before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelBursts.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the walk starts once the teleport has
// flashed.
const char* const kPlayerInput = "1600-1700 stick=0,127\n";
constexpr int kRays = 1530, kTeleportFlash = 1555, kPopFlash = 1628, kCaptionSwung = 1637;
constexpr int kFrames = 1650;
const std::vector<int> kShots = {kRays, kTeleportFlash, kPopFlash, kCaptionSwung};
const char* const kNames[4] = {"bursts_rays", "bursts_teleport_flash_and_ring", "bursts_pop_flash",
                               "bursts_caption_swung"};

}  // namespace

TEST(BurstsWorld, TheTeleportRaysFlashAndPooledCaptionShowAndTwoRunsLookAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("bursts"), "lv/bursts", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("bursts"), "lv/bursts", kFrames, kShots, kPlayerInput);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'burstsworld': SUCCESS", "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleBurstsWorld, {"CEffectPoolManager", "CTextEffect"});
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "BurstEffects");
}
