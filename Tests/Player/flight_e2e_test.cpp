// End to end on the executable: the sample disc's start world "lv\flight" starts the flying level
// through the transition world, and a pad script flies it: the biplane sets off round the ring carried
// by the spline camera; the stick dips it within its window and lets go; it passes the spline
// checkpoint and flies into the pillar, which stalls it; once flying again the stick holds it at the
// window's side, clear of the pillar on the later laps, until the fuel runs dry: the out-of-fuel stall,
// its countdown, death and the reset at the checkpoint, flying on from there. Frames of the dipped
// flyer, the crash at the pillar, the pass beside it, the stall out of fuel and the flight after the
// reset are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them);
// two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelFlight.h"

namespace {

const char* const kPlayerInput =
    "1480-1560 stick=0,-127\n"   // dipped within the window, then let go
    "1800-3300 stick=127,0\n";   // after the crash: held at the window's side
// The level's first update comes at about frame 1425; the flyer meets the pillar at about 1694, flies
// again from 1796, runs dry at 2787, dies at 3088 and flies from the checkpoint at 3127.
constexpr int kDipped = 1600, kCrash = 1700, kBeside = 2350, kOutOfFuel = 2900, kAfterReset = 3200;
constexpr int kFrames = 3300;
const std::vector<int> kShots = {kDipped, kCrash, kBeside, kOutOfFuel, kAfterReset};
const char* const kNames[5] = {"flight_dipped", "flight_crash", "flight_beside", "flight_out_of_fuel", "flight_after_reset"};

}  // namespace

TEST(FlightWorld, ThePadScriptFliesCrashesRunsDryAndRestartsAtTheCheckpointAndTwoRunsLookAlike) {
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
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
