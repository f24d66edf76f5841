// The mixer stand-in itself: its formats, rate conversion, end and loop, the call log, the frames
// on the audio interface's DMA.
#include <string.h>

#include "host/plaudio.h"
#include "host/plhost.h"
#include "host/plsound.h"
#include "qftest.h"
#include "sdk/ai.h"
#include "sdk/mix.h"
#include "sdk/os.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with the mixer and the audio interface reset and the clock virtual, so the
// outcome depends on how far the test itself advances them.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::UseHeadlessHost();
    PLClockSetVirtual(1);
    PLSoundReset();
    PLAIReset();
    PLARSetSize(64 * 1024);
    ARInit(nullptr, 0);
    AXInit();
    MIXInit();
  }
  void TearDown() override {
    // The call log test leaves the log switched on, so it is switched off here for the tests that
    // follow.
    PLSoundLogEnable(0);
    PLSoundReset();
    PLAIReset();
  }

  // A voice at full level, hard left, playing addresses [start, end] of the format at the ratio.
  AXVPB* Voice(u16 format, u32 start, u32 end, u16 loop, float ratio) {
    AXVPB* v = AXAcquireVoice(10, nullptr, 0);
    // The high halves are zero, so both addresses must fit in 16 bits. The end address is itself
    // played, and a looping voice goes back to start.
    AXPBADDR a = {loop, format, 0, (u16)start, 0, (u16)end, 0, (u16)start};
    AXSetVoiceAddr(v, &a);
    AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrcRatio(v, ratio);
    // Levels are in tenths of a decibel: 0 leaves the input unchanged and -904 all but mutes both
    // auxiliary sends. Pan 0 is the left end.
    MIXInitChannel(v, 0, 0, -904, -904, 0, 127, 0);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
  }
};

TEST_F(Mixer, Pcm16AtHalfRateInterpolatesAndAOneShotStopsAtItsEnd) {
  u8* aram = PLARHostAddress(0x100, 8);
  const s16 words[4] = {1000, 3000, -1000, 5000};
  for (int i = 0; i < 4; ++i) {
    aram[i * 2] = (u8)((u16)words[i] >> 8);
    aram[i * 2 + 1] = (u8)words[i];
  }
  // PCM16 addresses count 16-bit words, so byte 0x100 is word 0x80 and the four words end at 0x83.
  AXVPB* v = Voice(AX_PB_FORMAT_PCM16, 0x80, 0x83, 0, 0.5f);
  s16 out[24];
  // At ratio 0.5 each source step spans two outputs: 1000 to 3000 passes through 2000, and the
  // last 5000 falls through 2500 to silence.
  PLAXAdvance(12, out);
  // One sample of latency: the first pair interpolates from silence.
  const s16 left[12] = {0, 500, 1000, 2000, 3000, 1000, -1000, 2000, 5000, 2500, 0, 0};
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(out[i * 2], left[i], 1) << i;
    EXPECT_EQ(out[i * 2 + 1], 0) << i;
  }
  PLAXVoiceState s;
  ASSERT_TRUE(PLAXGetVoiceState(v->index, &s));
  EXPECT_EQ(s.state, AX_PB_STATE_STOP);
  EXPECT_EQ(v->pb.state, AX_PB_STATE_STOP) << "readable in the parameter block";
  EXPECT_EQ(s.samplesPlayed, 4u);
}

TEST_F(Mixer, Pcm8LoopsAndTheCurrentAddressCanBeRead) {
  u8* aram = PLARHostAddress(0x200, 4);
  const s8 bytes[4] = {10, 20, 30, 40};
  memcpy(aram, bytes, 4);
  AXVPB* v = Voice(AX_PB_FORMAT_PCM8, 0x200, 0x203, 1, 1.0f);
  s16 out[20];
  PLAXAdvance(10, out);
  // An 8-bit sample is scaled by 256, so 10 comes out as 2560. The leading 0 is the one sample of
  // latency.
  const s16 left[10] = {0, 2560, 5120, 7680, 10240, 2560, 5120, 7680, 10240, 2560};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i * 2], left[i]) << i;
  PLAXVoiceState s;
  PLAXGetVoiceState(v->index, &s);
  EXPECT_EQ(s.state, AX_PB_STATE_RUN);
  EXPECT_EQ(s.loops, 2u);
  // Eleven reads are two laps of four plus three, which leaves the fourth byte, 0x203, as the next
  // to read.
  EXPECT_EQ((u32)v->pb.addr.currentAddressHi << 16 | v->pb.addr.currentAddressLo, 0x203u) << "eleven samples read";
}

TEST_F(Mixer, AVoiceOutsideAuxiliaryRAMStopsInsteadOfReadingPastIt) {
  // Word 0x7FFE is byte 0xFFFC, so two words fit before the 64 KiB end at 0x10000 and the third
  // lies outside.
  AXVPB* v = Voice(AX_PB_FORMAT_PCM16, 0x7FFE, 0xFFFF, 0, 1.0f);
  ::testing::internal::CaptureStderr();
  PLAXAdvance(100, nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("reads outside auxiliary RAM"), std::string::npos);
  EXPECT_EQ(v->pb.state, AX_PB_STATE_STOP);
}

TEST_F(Mixer, TheCallLogRecordsCallsWithTheirArguments) {
  // The log must be on before Voice runs, or the acquire and setup calls looked for below would be
  // absent.
  PLSoundLogEnable(1);
  AXVPB* v = Voice(AX_PB_FORMAT_PCM16, 0x80, 0x90, 0, 2.0f);
  MIXSetInput(v, -60);
  // The new input level reaches the voice's gain here; -60 is -6 dB, or 10^(-6/20) = 0.501.
  MIXUpdateSettings();
  EXPECT_GE(PLSoundLogFind("AXAcquireVoice(10, 0) = 0", 0), 0);
  EXPECT_GE(PLSoundLogFind("AXSetVoiceAddr(0, loop 0, format 10, loop 0x80, end 0x90, current 0x80)", 0), 0);
  EXPECT_GE(PLSoundLogFind("AXSetVoiceSrcRatio(0, 2.000000)", 0), 0);
  EXPECT_GE(PLSoundLogFind("MIXInitChannel(0, 0, 0, -904, -904, 0, 127, 0)", 0), 0);
  EXPECT_GE(PLSoundLogFind("MIXSetInput(0, -60)", 0), 0);
  PLAXVoiceState s;
  PLAXGetVoiceState(v->index, &s);
  EXPECT_NEAR(s.gainLeft, 0.501f, 0.001f) << "-6 dB, applied by the update";
  EXPECT_NEAR(s.gainRight, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s.ratio, 2.0f);
}

// The frame callback takes no argument, so the count lives in a global that the test must zero
// first.
int gFrames = 0;
void CountFrame() { ++gFrames; }

TEST_F(Mixer, FramesRideOnTheAudioDMAAndFollowTheVirtualClock) {
  gFrames = 0;
  AXRegisterCallback(CountFrame);
  EXPECT_TRUE(AIGetDMAEnableFlag());
  PLAudioStartCapture();
  const u64 before = PLAXSamplesMixed();
  // Each 10 ms step is 320 samples, two frames of 160, and the polled alarms let the DMA callback
  // run.
  for (int i = 0; i < 10; ++i) {
    PLClockAdvance(OS_TIMER_CLOCK / 100);
    PLPollAlarms();
  }
  // 100 ms at 32 kHz: 20 frames of 160, give or take the one queued ahead.
  EXPECT_NEAR((double)(PLAXSamplesMixed() - before), 3200.0, 160.0);
  EXPECT_NEAR(gFrames, 20, 1);
  EXPECT_NEAR((double)PLAudioCapturedPairs(), 3200.0, 160.0);
  PLAudioStopCapture(nullptr);
  AXQuit();
  // Registering a callback returns the previous one, so null shows that AXQuit had removed the
  // mixer's.
  EXPECT_EQ(AIRegisterDMACallback(nullptr), nullptr) << "the mixer's DMA callback is gone";
  EXPECT_FALSE(AIGetDMAEnableFlag());
}

}  // namespace
