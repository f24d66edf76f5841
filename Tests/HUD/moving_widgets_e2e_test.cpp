// End to end on the executable: the HUD that moves on the sample disc's bursts level ("lv\bursts"). A
// pad script walks the main character up the ramp through the Z, over the line that hits it once and
// past the gate the arrow points at, then presses START. The log shows the hit and the pause page;
// the frames show the health counter's last heart going dark after the hit, the Z bubble popping in
// and then holding its number, the arrow flipped once the gate is behind, and the animated picture
// standing still under the pause page while it ran before. The frames are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs give the
// same frames and the same log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelBursts.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the walk follows it and START comes
// once the character has stopped beyond the gate.
const char* const kPlayerInput =
    "1450-1560 stick=0,127\n"
    "1620-1622 START\n";
constexpr int kBeforeHit = 1480, kBubblePopping = 1510, kGatePassed = 1570, kPaused = 1660;
// Frames beside them for the animated picture: two while running, two more under the pause page.
constexpr int kRunningA = 1590, kRunningB = 1610, kPausedB = 1690;
constexpr int kFrames = 1700;
const std::vector<int> kShots = {kBeforeHit, kBubblePopping, kGatePassed, kPaused, kRunningA, kRunningB, kPausedB};
const std::vector<int> kGoldenShots = {kBeforeHit, kBubblePopping, kGatePassed, kPaused};
const char* const kNames[4] = {"widgets_before_hit", "widgets_hit_and_bubble", "widgets_gate_passed",
                               "widgets_paused"};

/// The colour at the middle of the counter's last heart (the fifth, at the top left).
uint32_t LastHeart(const qftest::Image& im) { return im.At(178, 50); }
bool Red(uint32_t c) { return (int)(c >> 16) > (int)((c >> 8) & 0xFF) + 80; }
bool Grey(uint32_t c) {
  const int r = (int)(c >> 16), g = (int)((c >> 8) & 0xFF), b = (int)(c & 0xFF);
  return abs(r - g) < 24 && abs(g - b) < 24 && r > 40;
}

/// The middles of the animated picture's four quarters (at the bottom right): which one is lit
/// tells its frame.
std::vector<uint32_t> Blink(const qftest::Image& im) {
  return {im.At(560, 440), im.At(575, 440), im.At(560, 455), im.At(575, 455)};
}

}  // namespace

TEST(MovingWidgetsWorld, TheCounterBubblePointerAndAnimationMoveAsPlayedAndTwoRunsLookAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("widgets"), "lv/bursts", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("widgets"), "lv/bursts", kFrames, kShots, kPlayerInput);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'burstsworld': SUCCESS", "enters Hit", "PauseMenu: page 0 opened",
                                               "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleBurstsWorld, {"COverlayVariableCounter", "CMessageManager"});
  for (const qftest::Image& shot : first.shots) ASSERT_GT(shot.width, 0) << "every frame taken";
  EXPECT_TRUE(Red(LastHeart(first.shots[0]))) << std::hex << LastHeart(first.shots[0]) << ": five of five";
  EXPECT_TRUE(Grey(LastHeart(first.shots[1]))) << std::hex << LastHeart(first.shots[1]) << ": four after the hit";
  EXPECT_NE(Blink(first.shots[4]), Blink(first.shots[5])) << "the picture animates while the level runs";
  EXPECT_EQ(Blink(first.shots[3]), Blink(first.shots[6])) << "and stands still under the pause page";
  for (size_t i = 0; i < kShots.size(); ++i)
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << kShots[i] << ": the same frame in both runs";
  const qftest::LevelRun firstGolden{first.dir, first.log, {first.shots.begin(), first.shots.begin() + 4}};
  const qftest::LevelRun secondGolden{second.dir, second.log, {second.shots.begin(), second.shots.begin() + 4}};
  qftest::ExpectRunsAlikeWithGoldens(firstGolden, secondGolden, kGoldenShots, kNames, "HUD");
}
