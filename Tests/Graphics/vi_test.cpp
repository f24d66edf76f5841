// The video interface on the virtual clock: retrace rates, counts and callbacks, fields, formats,
// frame buffers shown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/plhost.h"
#include "sdk/gx.h"
#include "sdk/os.h"
#include "sdk/vi.h"

namespace {

// Checks the video interface by moving a virtual clock and looking at what each retrace leaves
// behind. The fixture puts the clock in virtual mode and resets the format, cable status and
// interface; a test then sets a mode, waits for retraces or flushes, and compares times, counts,
// fields or buffers. Post and Pre append the count they are given to these shared vectors, which
// makes the number and order of callbacks visible. Being globals, the vectors outlive a test, so
// SetUp empties them.
std::vector<u32> gPost, gPre;
void Post(u32 n) { gPost.push_back(n); }
void Pre(u32 n) { gPre.push_back(n); }

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    PLClockSetVirtual(1);
    // The console format goes in before VIInit, which takes it as the format in force until a mode
    // is configured.
    PLVISetTvFormat(VI_PAL);
    PLVISetDTVStatus(0);
    VIInit();
    gPost.clear();
    gPre.clear();
  }
  void TearDown() override {
    // Unhooked so that retraces in a later test do not append to the vectors.
    VISetPostRetraceCallback(nullptr);
    VISetPreRetraceCallback(nullptr);
  }
};

TEST_F(Video, RetraceRateFollowsTheMode) {
  struct Case {
    const char* name;
    const GXRenderModeObj* mode;
    u32 format;
    OSTime period;
  } cases[] = {
      {"PAL 50 Hz", &GXPal528IntDf, VI_PAL, OS_TIMER_CLOCK / 50},
      {"NTSC 60 Hz", &GXNtsc480IntDf, VI_NTSC, OS_TIMER_CLOCK / 60},
      {"EuRGB60 60 Hz", &GXEurgb60Hz480IntDf, VI_EURGB60, OS_TIMER_CLOCK / 60},
      {"MPAL 60 Hz", &GXMpal480IntDf, VI_MPAL, OS_TIMER_CLOCK / 60},
  };
  for (const Case& c : cases) {
    // Each mode starts from a freshly initialised interface, not from the mode of the case before.
    SetUp();
    VIConfigure(c.mode);
    EXPECT_EQ(VIGetTvFormat(), c.format) << c.name;
    // The first wait only lines the clock up with a retrace; the period is measured from there to
    // the next.
    VIWaitForRetrace();
    OSTime t0 = PLClockPeek();
    EXPECT_EQ(t0 % c.period, 0) << c.name << ": a retrace wait ends on a retrace";
    VIWaitForRetrace();
    EXPECT_EQ(PLClockPeek() - t0, c.period) << c.name;
  }
}

TEST_F(Video, DisabledInterruptsHoldTheRetraceCallbacksOff) {
  VIConfigure(&GXPal528IntDf);
  VISetPostRetraceCallback(Post);
  std::atomic<int> stage{0};
  // 99 is a count the callback cannot reach here, so a pass proves that the masker stored its
  // reading.
  size_t seenWhileMasked = 99;
  std::thread masker([&] {
    const BOOL level = OSDisableInterrupts();
    stage = 1;
    // The main thread waits for a retrace meanwhile; its callback must wait for interrupts to come back.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    seenWhileMasked = gPost.size();
    OSRestoreInterrupts(level);
  });
  while (stage.load() == 0) std::this_thread::yield();
  VIWaitForRetrace();
  // seenWhileMasked is a plain variable written by the other thread, so it may be read only after
  // the join.
  masker.join();
  EXPECT_EQ(seenWhileMasked, 0u);
  EXPECT_EQ(gPost.size(), 1u);
}

TEST_F(Video, FormatBeforeAnyModeIsTheConsoles) {
  PLVISetTvFormat(VI_NTSC);
  VIInit();
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_NTSC);
  VIConfigure(&GXPal528IntDf);
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_PAL);
}

TEST_F(Video, CallbacksRunOncePerRetraceWithTheCount) {
  EXPECT_EQ(VISetPostRetraceCallback(Post), nullptr);
  VISetPreRetraceCallback(Pre);
  u32 start = VIGetRetraceCount();
  VIWaitForRetrace();
  VIWaitForRetrace();
  EXPECT_EQ(VIGetRetraceCount(), start + 2);
  EXPECT_EQ(gPost, (std::vector<u32>{start + 1, start + 2}));
  EXPECT_EQ(gPre, gPost);
  // Three retraces pass while the program is busy: the next wait counts them all.
  PLClockAdvance(3 * (OSTime)OS_TIMER_CLOCK / 50);
  // The clock stood on retrace start + 2, three periods bring it to start + 5, and the wait ends
  // on start + 6.
  VIWaitForRetrace();
  EXPECT_EQ(VIGetRetraceCount(), start + 6);
  EXPECT_EQ(gPost.size(), 6u);
  EXPECT_EQ(VISetPostRetraceCallback(nullptr), Post);
}

TEST_F(Video, FieldsAlternateWhenInterlaced) {
  VIConfigure(&GXNtsc480IntDf);
  u32 first = VIGetNextField();
  VIWaitForRetrace();
  EXPECT_NE(VIGetNextField(), first);
  VIWaitForRetrace();
  EXPECT_EQ(VIGetNextField(), first);
  VIConfigure(&GXNtsc480Prog);
  VIWaitForRetrace();
  EXPECT_EQ(VIGetNextField(), (u32)VI_FIELD_ABOVE);
  VIWaitForRetrace();
  EXPECT_EQ(VIGetNextField(), (u32)VI_FIELD_ABOVE);
}

TEST_F(Video, DigitalCableStatus) {
  EXPECT_EQ(VIGetDTVStatus(), 0u);
  PLVISetDTVStatus(1);
  EXPECT_NE(VIGetDTVStatus(), 0u);
}

TEST_F(Video, EachBufferHandedOverAndFlushedCountsOneFrameShown) {
  std::vector<u8> a(640 * 528 * 2, 16), b(640 * 528 * 2, 16), c(640 * 528 * 2, 16);  // 528-line frames
  VIConfigure(&GXPal528IntDf);
  // Later checks are relative to this baseline, so frames shown by earlier tests do not matter.
  u32 shown = PLHostFramesShown();
  VISetNextFrameBuffer(a.data());
  VIFlush();
  EXPECT_EQ(VIGetCurrentFrameBuffer(), a.data());
  EXPECT_EQ(PLHostFramesShown(), shown) << "a buffer shown while the picture is black is no frame";
  VISetNextFrameBuffer(b.data());
  VISetBlack(FALSE);
  VIFlush();
  EXPECT_EQ(PLHostFramesShown(), shown + 1);
  VIFlush();
  EXPECT_EQ(PLHostFramesShown(), shown + 1) << "a flush that hands over no buffer is no frame";
  VISetNextFrameBuffer(b.data());
  VIFlush();
  EXPECT_EQ(PLHostFramesShown(), shown + 2) << "the same buffer handed over again is a frame (single buffering)";
  VISetNextFrameBuffer(c.data());
  EXPECT_EQ(VIGetNextFrameBuffer(), c.data());
  VIFlush();
  EXPECT_EQ(VIGetCurrentFrameBuffer(), c.data());
  EXPECT_EQ(PLHostFramesShown(), shown + 3);
  VISetBlack(TRUE);
  VISetNextFrameBuffer(a.data());
  VIFlush();
  EXPECT_EQ(PLHostFramesShown(), shown + 3) << "blanked again: no frame";
}

}  // namespace
