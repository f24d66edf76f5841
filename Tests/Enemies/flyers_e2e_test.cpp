// End to end on the executable: the flying level with two flying enemies ("flyersworld", started from
// "lv\flyers"). The director starts the hover enemy and then the spline enemy with
// "TriggerFlyingEnemy". The hover enemy swoops in from beside the ring onto its station just ahead of
// the flyer and keeps pace there, shooting at it; the spline enemy comes along the ring towards the
// flyer, shooting at it. The pad script fires the flyer's shots all the while: two of them bring the
// hover enemy down, one the spline enemy; each falls and shuts down five seconds later. The frames along
// the way are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them),
// and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelFlyers.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the game steps at 50 frames a second.
// A shot every 20 frames.
std::string PlayerInput() {
  std::string input;
  for (int frame = 1440; frame <= 1940; frame += 20)
    input += std::to_string(frame) + "-" + std::to_string(frame + 1) + " A\n";
  return input;
}
// The hover enemy swoops in from about 1460 and keeps pace beside the flyer from about 1515; the second
// shot to reach it brings it down at about 1590; the spline enemy, shooting at the flyer, is downed at
// about 1665. Both are shut down by 1930.
constexpr int kSwooping = 1525, kOnStation = 1570, kHoverFalls = 1600, kSplineShoots = 1660, kSplineFalls = 1675,
              kBothGone = 1780;
constexpr int kFrames = 1950;
const std::vector<int> kShots = {kSwooping, kOnStation, kHoverFalls, kSplineShoots, kSplineFalls, kBothGone};
const char* const kNames[6] = {"flyers_swooping",      "flyers_on_station",    "flyers_hover_falls",
                               "flyers_spline_shoots", "flyers_spline_falls", "flyers_both_gone"};

/// The pixels of the flyers' purple bodies.
int FlyerPixels(const qftest::Image& image) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    n += r > 90 && g < 70 && b > 120 && b > r;
  }
  return n;
}

}  // namespace

TEST(FlyersWorld, TwoFlyingEnemiesStartedByTheScriptFlyTheirStatesShootAndAreShotDownTheSameOnEveryRun) {
  const std::string input = PlayerInput();
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("flyers_e2e"), "lv/flyers", kFrames, kShots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("flyers_e2e"), "lv/flyers", kFrames, kShots, input);
  const std::string hover = "CPropFlyingEnemy: d15dbbe6 ", spline = "CPropFlyingEnemy: 0a144ded ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'flyersworld' path ''",
                                               "world 'flyersworld': SUCCESS", "CPropMainCharacter: cc38c549 enters Fly",
                                               // started by the director, the hover first
                                               hover + "enters Init Attack", spline + "enters Track Spline",
                                               // the swoop over, keeping pace; shot down there
                                               hover + "enters Match Speed", hover + "enters Death",
                                               // the spline enemy downed by a shot, far from its spline's end
                                               spline + "enters Death",
                                               // five seconds of falling each
                                               hover + "shuts down", spline + "shuts down"}));
  EXPECT_EQ(first.log.find(hover + "enters Charge"), std::string::npos) << "downed before its charge";
  EXPECT_EQ(first.log.find("CPropMainCharacter: cc38c549 enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, qftools::kSampleFlyersWorld);
  ASSERT_EQ(first.shots.size(), kShots.size());
  EXPECT_GT(FlyerPixels(first.shots[1]), 200) << "the hover enemy beside the flyer";
  EXPECT_EQ(FlyerPixels(first.shots[5]), 0) << "both gone";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Enemies");
}
