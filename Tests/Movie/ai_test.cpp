// The audio interface's DMA on the virtual clock: a callback after every block, at the DSP's rate,
// at interrupt level; the next block taken from the registers; the samples reaching the output and
// its WAV capture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/plaudio.h"
#include "host/plhost.h"
#include "qftest.h"
#include "sdk/ai.h"
#include "sdk/gxhost.h"
#include "sdk/os.h"
#include "sdk/vi.h"
#include "thpWriter.h"

namespace {

const OSTime kMs = OS_TIMER_CLOCK / 1000;
const u32 kBlockBytes = 640;  // 160 pairs: 5 ms at 32 kHz
const u32 kBlockPairs = kBlockBytes / 4;

// Three blocks, each filled with its own pattern: pair i of block b is (b * 1000 + i, -(b * 1000 + i)).
alignas(32) s16 gBlocks[3][kBlockPairs * 2];

std::atomic<int> gCallbacks{0};
std::atomic<int> gCallbacksWithInterruptsOn{0};
int gNextBlock = 0;

u32 AddressOf(int b) { return PLGXEncodeAddress32(gBlocks[b]); }

// Queues the blocks in turn, as a double-buffering mixer does.
void QueueNext() {
  ++gCallbacks;
  // Disabling again reports whether interrupts were enabled: at interrupt level they are not.
  const BOOL wasEnabled = OSDisableInterrupts();
  if (wasEnabled) ++gCallbacksWithInterruptsOn;
  OSRestoreInterrupts(wasEnabled);
  gNextBlock = (gNextBlock + 1) % 3;
  AIInitDMA(AddressOf(gNextBlock), kBlockBytes);
}

void CountOnly() { ++gCallbacks; }

class AudioDMA : public ::testing::Test {
 protected:
  void SetUp() override {
    PLAIReset();
    PLClockSetVirtual(1);
    for (int b = 0; b < 3; ++b)
      for (u32 i = 0; i < kBlockPairs; ++i) {
        gBlocks[b][i * 2] = (s16)(b * 1000 + i);
        gBlocks[b][i * 2 + 1] = (s16)-(b * 1000 + (int)i);
      }
    gCallbacks = 0;
    gCallbacksWithInterruptsOn = 0;
    gNextBlock = 0;
    AIInit(nullptr);
    PLAudioStartCapture();
  }
  void TearDown() override {
    PLAIReset();
    PLAudioStopCapture(nullptr);
  }
  // Moves the clock on and lets the platform poll, as retrace waits do.
  static void Advance(OSTime ticks) {
    PLClockAdvance(ticks);
    PLPollAlarms();
  }
  static std::vector<s16> Captured() {
    std::vector<s16> v((size_t)PLAudioCapturedPairs() * 2);
    PLAudioCopyCapture(v.data(), 0, PLAudioCapturedPairs());
    return v;
  }
};

TEST_F(AudioDMA, CallbackAfterEachBlockAtTheDspRate) {
  struct Case {
    u32 rate;
    int blocksIn100ms;
  } cases[] = {{AI_SAMPLERATE_32KHZ, 20}, {AI_SAMPLERATE_48KHZ, 30}};
  for (const Case& c : cases) {
    PLAIReset();
    gCallbacks = 0;
    AISetDSPSampleRate(c.rate);
    EXPECT_EQ(c.rate, AIGetDSPSampleRate());
    AIRegisterDMACallback(CountOnly);
    AIInitDMA(AddressOf(0), kBlockBytes);
    AIStartDMA();
    EXPECT_TRUE(AIGetDMAEnableFlag());
    // Five PAL retraces of 20 ms.
    for (int r = 0; r < 5; ++r) Advance(20 * kMs);
    EXPECT_EQ(c.blocksIn100ms, gCallbacks.load()) << c.rate;
    // Polling without time passing ends no block.
    PLPollAlarms();
    EXPECT_EQ(c.blocksIn100ms, gCallbacks.load()) << c.rate;
  }
}

TEST_F(AudioDMA, CallbacksRunAtInterruptLevel) {
  AIRegisterDMACallback(QueueNext);
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIStartDMA();
  Advance(50 * kMs);
  EXPECT_EQ(10, gCallbacks.load());
  EXPECT_EQ(0, gCallbacksWithInterruptsOn.load());
}

TEST_F(AudioDMA, DisabledInterruptsHoldTheCallbackOff) {
  AIRegisterDMACallback(CountOnly);
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIStartDMA();
  std::atomic<int> stage{0};
  int seenWhileMasked = -1;
  std::thread masker([&] {
    const BOOL level = OSDisableInterrupts();
    stage = 1;
    // The main thread polls meanwhile; its callbacks must wait for interrupts to come back on.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    seenWhileMasked = gCallbacks.load();
    OSRestoreInterrupts(level);
  });
  while (stage.load() == 0) std::this_thread::yield();
  Advance(20 * kMs);
  masker.join();
  EXPECT_EQ(0, seenWhileMasked);
  EXPECT_EQ(4, gCallbacks.load());
}

TEST_F(AudioDMA, NextBlockComesFromTheRegisters) {
  AIRegisterDMACallback(QueueNext);
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIStartDMA();
  // Set while block 0 plays: block 1 follows it.
  gNextBlock = 1;
  AIInitDMA(AddressOf(1), kBlockBytes);
  EXPECT_EQ(AddressOf(1), AIGetDMAStartAddr());
  EXPECT_EQ(kBlockBytes, AIGetDMALength());
  Advance(20 * kMs);
  // Four blocks ended: 0, 1, 2, 0 played and the fifth (1) has started; each callback queued the one
  // after the block that had just started.
  EXPECT_EQ(4, gCallbacks.load());
  const std::vector<s16> out = Captured();
  const int order[] = {0, 1, 2, 0, 1};
  ASSERT_EQ(5 * kBlockPairs * 2, out.size());
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(order[k] * 1000, out[(size_t)k * kBlockPairs * 2]) << k;
    EXPECT_EQ(-(order[k] * 1000 + 159), out[((size_t)k * kBlockPairs + 159) * 2 + 1]) << k;
  }
  EXPECT_EQ(AddressOf(2), AIGetDMAStartAddr());
}

TEST_F(AudioDMA, BlockRepeatsWhenNothingNewIsQueued) {
  AIInitDMA(AddressOf(2), kBlockBytes);
  AIStartDMA();
  Advance(15 * kMs);
  const std::vector<s16> out = Captured();
  ASSERT_EQ(4 * kBlockPairs * 2, out.size());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(2000, out[(size_t)k * kBlockPairs * 2]);
}

TEST_F(AudioDMA, StopEndsBlocksAndCallbacks) {
  AIRegisterDMACallback(CountOnly);
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIStartDMA();
  Advance(10 * kMs);
  AIStopDMA();
  EXPECT_FALSE(AIGetDMAEnableFlag());
  const int calls = gCallbacks.load();
  const u32 pairs = PLAudioCapturedPairs();
  Advance(100 * kMs);
  EXPECT_EQ(calls, gCallbacks.load());
  EXPECT_EQ(pairs, PLAudioCapturedPairs());
}

TEST_F(AudioDMA, CallbackReplacementReturnsThePreviousOne) {
  EXPECT_EQ(nullptr, AIRegisterDMACallback(CountOnly));
  EXPECT_EQ(CountOnly, AIRegisterDMACallback(QueueNext));
  EXPECT_EQ(QueueNext, AIRegisterDMACallback(nullptr));
}

TEST_F(AudioDMA, BadBlocksAreRefusedOrPlaySilence) {
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIInitDMA(AddressOf(1), 100);  // not a multiple of 32
  AIInitDMA(AddressOf(1), 0);
  EXPECT_EQ(AddressOf(0), AIGetDMAStartAddr());
  EXPECT_EQ(kBlockBytes, AIGetDMALength());
  // An address with no memory behind it plays silence rather than crashing.
  AIInitDMA(0x00000040u, 64);
  AIStartDMA();
  Advance(5 * kMs);
  const std::vector<s16> out = Captured();
  ASSERT_FALSE(out.empty());
  for (s16 v : out) EXPECT_EQ(0, v);
}

TEST_F(AudioDMA, CaptureIsWrittenAsWav) {
  const std::string dir = qftest::MakeTempDir("aicapture");
  PLHostSetOutputDir(dir.c_str());
  AISetDSPSampleRate(AI_SAMPLERATE_48KHZ);
  AIRegisterDMACallback(QueueNext);
  AIInitDMA(AddressOf(0), kBlockBytes);
  AIStartDMA();
  gNextBlock = 0;
  Advance(10 * kMs);
  const std::vector<s16> expected = Captured();
  ASSERT_EQ(4 * kBlockPairs * 2, expected.size());
  EXPECT_EQ(48000u, PLAudioCaptureRate());
  ASSERT_EQ(1, PLAudioStopCapture("sound/capture.wav"));
  qftools::ThpSound wav;
  std::string error;
  ASSERT_TRUE(qftools::ReadWav(dir + "/sound/capture.wav", &wav, &error)) << error;
  EXPECT_EQ(2, wav.channels);
  EXPECT_EQ(48000, wav.rate);
  EXPECT_EQ(expected, wav.samples);
  // Names stay inside the output folder, and a stopped capture writes nothing.
  PLAudioStartCapture();
  EXPECT_EQ(0, PLAudioStopCapture("../escape.wav"));
  EXPECT_EQ(0, PLAudioStopCapture("again.wav"));
}

TEST_F(AudioDMA, RetraceWaitsDriveTheDma) {
  // The platform's own polling: each retrace wait fires the due blocks.
  AIRegisterDMACallback(CountOnly);
  alignas(32) static s16 big[2048] = {};
  AIInitDMA(PLGXEncodeAddress32(big), sizeof big);  // 1024 pairs: 32 ms at 32 kHz
  AIStartDMA();
  const OSTime start = PLClockPeek();
  while (PLClockPeek() - start < 320 * kMs) VIWaitForRetrace();
  EXPECT_GE(gCallbacks.load(), 9);
  EXPECT_LE(gCallbacks.load(), 10);
}

}  // namespace
