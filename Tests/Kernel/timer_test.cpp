/*
 * Checks the timer conversions, stopwatch, sleep and calendar clock against a virtual time base.
 * Time moves when a test advances it, when code sleeps, and by one tick at each reading, so
 * elapsed times can be predicted almost to the tick.
 */
#include <gtest/gtest.h>

#include "bKernel/timer.h"
#include "host/plhost.h"

namespace {

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    PLClockSetVirtual(1);
    bInitTimer();
  }
};

TEST_F(Timer, FrequencyIsTheBusClockOverFour) { EXPECT_EQ(bTimerFrequency, 40500000ull); }

TEST_F(Timer, FrameRateConversion) {
  EXPECT_EQ(bkTimerToFPS(0), 0.0f);
  EXPECT_FLOAT_EQ(bkTimerToFPS(bTimerFrequency / 50), 50.0f);
  // One tick more than 810000 gives 49.99994 frames a second, and the result is cut to hundredths:
  // 49.99, not 50.
  EXPECT_FLOAT_EQ(bkTimerToFPS(bTimerFrequency / 50 + 1), 49.99f);
}

TEST_F(Timer, DeltaAndWrap) {
  EXPECT_EQ(bkTimerDelta(100, 100), 0ull);
  EXPECT_EQ(bkTimerDelta(100, 250), 150ull);
  // An end below the start counts as a wrap: 15 ticks up to the largest value plus 5, so 20.
  EXPECT_EQ(bkTimerDelta(0xFFFFFFFFFFFFFFF0ull, 5), 0xFull + 5);
}

TEST_F(Timer, MillisecondConversionsRoundTrip) {
  EXPECT_NEAR((double)bkMillisecondsToTimer(1000.0f), (double)bTimerFrequency, 4.0);
  EXPECT_FLOAT_EQ(bkTimerToMilliseconds(bTimerFrequency), 1000.0f);
}

TEST_F(Timer, StopwatchAveragesABatch) {
  // The last field is the batch size; with 1 the first measurement already completes the batch.
  _TBStopwatch one = {0, 0, 0, 0, 1};
  one.start = bkTimerRead();
  PLClockAdvance(1000);
  EXPECT_EQ(bkStopStopwatchEnd(&one), 1);
  EXPECT_GE(one.value, 1000ull);

  _TBStopwatch batch = {0, 0, 0, 0, 30};
  for (int i = 0; i < 29; ++i) {
    batch.start = bkTimerRead();
    PLClockAdvance(10000);
    // The first 29 measurements return 0; the thirtieth returns 1, stores the average and sets the
    // count back to 0.
    EXPECT_EQ(bkStopStopwatchEnd(&batch), 0);
  }
  batch.start = bkTimerRead();
  PLClockAdvance(10000);
  EXPECT_EQ(bkStopStopwatchEnd(&batch), 1);
  // Each measurement is the advance plus the one tick of its own reading of the time base.
  EXPECT_EQ(batch.value, 10001ull);
  EXPECT_EQ(batch.count, 0);
}

TEST_F(Timer, SleepWaitsAtLeastItsTimeOnTheVirtualClock) {
  unsigned long long start = bkTimerRead();
  bkSleep(20, 1);
  // 20 ms is a fiftieth of a second, 810000 ticks.
  EXPECT_GE(bkTimerDelta(start, bkTimerRead()), bTimerFrequency / 50);
  unsigned long long before = bkTimerRead();
  bkSleep(0, 1);  // yields once even for no wait
  // Reading the clock costs one tick by itself, so more than one shows that the sleep let time
  // pass.
  EXPECT_GT(bkTimerDelta(before, bkTimerRead()), 1ull);
}

TEST_F(Timer, ClockMonthsCountFromOne) {
  _TBClock c;
  EXPECT_EQ(bkReadClock(&c), 1);
  EXPECT_GE(c.month, 1);
  EXPECT_LE(c.month, 12);
  EXPECT_LE(c.year, 99);
}

TEST_F(Timer, UpdateOfAnEmptyModuleListDoesNothing) {
  ASSERT_EQ(kernelModules, nullptr);
  bUpdateModules(0xFFFF);
}

}  // namespace

namespace {
TEST(Clock, DecemberOfTheFourthYear) {
  PLClockSetVirtual(1);
  PLHostSetCalendar(2004, 12, 24, 18, 30, 0);
  _TBClock c;
  bkReadClock(&c);
  EXPECT_EQ(c.month, 12);
  // Years count from 2000, so 2004 reads as 4.
  EXPECT_EQ(c.year, 4);
  EXPECT_EQ(c.day, 24);
  EXPECT_EQ(c.hour, 18);
}
}  // namespace
