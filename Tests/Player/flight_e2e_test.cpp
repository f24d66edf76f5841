// End to end on the executable: the sample disc's start world "lv\flight" starts the flying level
// through the transition world, and a pad script flies it: the biplane sets off round the ring carried
// by the spline camera, the fuel shown at the top left; a press of the jump button fires a pair of
// shots; the stick dips it within its window and lets go; it passes the spline checkpoint and flies
// into the pillar, which stalls it and costs fuel; it takes the first fuel can just after; once flying
// again the stick holds it at the window's side, clear of the pillar on the later laps, where it takes
// the second fuel can, until the fuel runs dry: the out-of-fuel stall, its countdown, death and the
// reset at the checkpoint (the snapshot taken there read back), flying on from there and shooting
// again. Frames of the shots, the dipped flyer, the crash at the pillar, the fuel after the first can,
// the second can ahead and the fuel after it, the pass beside the pillar, the stall out of fuel and the
// flight and shots after the reset are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at
// them before keeping them); two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelFlight.h"

namespace {

const char* const kPlayerInput =
    "1460-1461 A\n"              // a shot
    "1480-1560 stick=0,-127\n"   // dipped within the window, then let go
    "1800-3724 stick=127,0\n"    // after the crash: held at the window's side
    "3725-3726 A stick=127,0\n"  // after the restart, a shot: shooting is still allowed
    "3727-3760 stick=127,0\n";
// The level's first update comes at about frame 1425; the flyer meets the pillar at about 1694, takes
// the first can at 1757, flies again from 1796, takes the second can at 2170, runs dry at 3312, dies
// and flies from the checkpoint at 3652.
constexpr int kShot = 1470, kDipped = 1600, kCrash = 1700, kFirstCan = 1800, kSecondCanAhead = 2150,
              kSecondCan = 2200, kBeside = 2350, kOutOfFuel = 3400, kAfterReset = 3740;
constexpr int kFrames = 3760;
const std::vector<int> kShots = {kShot, kDipped, kCrash, kFirstCan, kSecondCanAhead, kSecondCan, kBeside, kOutOfFuel,
                                 kAfterReset};
const char* const kNames[9] = {"flight_shot",       "flight_dipped",     "flight_crash",
                               "flight_first_can",  "flight_second_can_ahead", "flight_second_can",
                               "flight_beside",     "flight_out_of_fuel", "flight_after_reset"};

/// The pixels of the yellow shots and of the green fuel cans.
int Pixels(const qftest::Image& image, bool shots) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    n += shots ? r > 180 && g > 160 && b < 80 : r < 90 && g > 90 && b < 90;
  }
  return n;
}

}  // namespace

TEST(FlightWorld, ThePadScriptFliesShootsTakesFuelCrashesRunsDryAndRestartsAtTheCheckpointAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("flight"), "lv/flight", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("flight"), "lv/flight", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'flight' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'flightworld' path ''",
                                               "world 'flightworld': SUCCESS", hero + "enters Fly",
                                               // the pillar
                                               hero + "enters Stall", hero + "enters Fly",
                                               // out of fuel: the stall, its countdown, death and the reset
                                               hero + "enters Stall", hero + "enters Death", hero + "enters Fly",
                                               "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleFlightWorld);
  ASSERT_EQ(first.shots.size(), kShots.size());
  EXPECT_GT(Pixels(first.shots[0], true), 50) << "the pair of shots ahead of the flyer";
  EXPECT_EQ(Pixels(first.shots[1], true), 0) << "their second of life is over";
  EXPECT_GT(Pixels(first.shots[4], false), 20) << "the second can ahead";
  EXPECT_EQ(Pixels(first.shots[5], false), 0) << "taken";
  EXPECT_GT(Pixels(first.shots[8], true), 50) << "shots after the restart";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
