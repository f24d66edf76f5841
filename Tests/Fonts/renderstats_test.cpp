// Render statistics: the frame's totals, the per-second sums and their roll-over, the names and
// switches.
#include <gtest/gtest.h>

#include "bDisplay/renderStats.h"
#include "bKernel/timer.h"
#include "fontfix.h"

namespace {

// Feeds numbers into the current counters and steps them through the two calls that end a frame.
// bdUpdateRenderStats works out the totals, publishes the frame in bRenderStat and adds it to
// bRenderStatTotal. bdResetRenderStats then clears bRenderStatCurr, adds the frame's time and
// moves the sums to bRenderStatSec once more than a second has gathered. The arrays are global, so
// SetUp clears what an earlier test left in them.
struct RenderStats : fontfix::FontHeap {
  void SetUp() override {
    FontHeap::SetUp();
    bInitTimer();
    bdClearRenderStats();
  }
};

TEST_F(RenderStats, AFrameCompletesItsTotalsAndAddsToTheSecond) {
  bRenderStatCurr[2] = 1, bRenderStatCurr[3] = 2, bRenderStatCurr[4] = 3, bRenderStatCurr[5] = 4;
  bRenderStatCurr[6] = 10, bRenderStatCurr[7] = 20;
  bRenderStatCurr[33] = 1, bRenderStatCurr[34] = 1, bRenderStatCurr[35] = 1;
  bRenderStatCurr[41] = 5, bRenderStatCurr[42] = 6, bRenderStatCurr[43] = 7;
  bRenderStatCurr[EBRENDERSTAT_SET_VERTS] = 9;
  bdUpdateRenderStats();
  // The total is 1 + 2 + 3 + 4 from slots 2 to 5. The same update gives 10 + 20 = 30 in slot 1,
  // three ones in slot 32 and 5 + 6 + 7 = 18 in slot 45.
  EXPECT_EQ(bRenderStat[EBRENDERSTAT_POLY_TOTAL], 10u);
  EXPECT_EQ(bRenderStat[1], 30u);
  EXPECT_EQ(bRenderStat[32], 3u);
  EXPECT_EQ(bRenderStat[45], 18u);
  EXPECT_EQ(bRenderStatTotal[EBRENDERSTAT_SET_VERTS], 9u);
  bdResetRenderStats(1);
  EXPECT_EQ(bRenderStatCurr[EBRENDERSTAT_SET_VERTS], 0u);
  EXPECT_EQ(bRenderStat[EBRENDERSTAT_SET_VERTS], 9u) << "the last frame stays until the next";
}

TEST_F(RenderStats, TheSecondsSumsMoveOnlyWhenASecondHasPassed) {
  // Fifty frames of 20 ms make exactly 1000 ms, which must not roll over yet; the 51st frame does
  // it.
  const unsigned long long frame = bkMillisecondsToTimer(20.0f);
  bRenderStatSec[9] = 77;  // from the second before
  for (int i = 0; i < 50; ++i) {
    bRenderStatCurr[9] = 2;
    bdUpdateRenderStats();
    bdResetRenderStats(frame);
  }
  EXPECT_EQ(bRenderStatSec[9], 77u) << "exactly one second has not exceeded it";
  bRenderStatCurr[9] = 2;
  bdUpdateRenderStats();
  bdResetRenderStats(frame);
  // All 51 frames of 2 are in the sum, the one that crossed the second included.
  EXPECT_EQ(bRenderStatSec[9], 102u);
  EXPECT_EQ(bRenderStatTotal[9], 0u);
  EXPECT_EQ(bRenderStatTime, 0u);
  EXPECT_EQ(bRenderStatNonZeroRecently[9], 5);
  EXPECT_EQ(bRenderStatNonZeroRecently[10], 0);
  for (int s = 0; s < 3; ++s) {
    bdUpdateRenderStats();
    // At 1001 ms a single frame exceeds the second, so each pass is one quiet roll-over and the 5
    // falls to 2.
    bdResetRenderStats(bkMillisecondsToTimer(1001.0f));
  }
  EXPECT_EQ(bRenderStatSec[9], 0u);
  EXPECT_EQ(bRenderStatNonZeroRecently[9], 2) << "counted down once a quiet second";
}

TEST_F(RenderStats, EveryCounterHasANameAndTheFirst54AreShown) {
  EXPECT_STREQ(bRenderStatNames[0], "Total triangles");
  EXPECT_STREQ(bRenderStatNames[13], "(GameCube) VM page misses");
  EXPECT_STREQ(bRenderStatNames[EBRENDERSTAT_SET_VERTS], "Number of set verts");
  for (int i = 0; i < EBRENDERSTAT_NUM + 1; ++i) EXPECT_EQ(bRenderStatEnable[i], i < 54 ? 1 : 0) << i;
}

}  // namespace
