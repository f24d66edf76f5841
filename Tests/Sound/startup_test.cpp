// Sound start-up: a music layer that cannot come up takes the layers below it down again, generic
// then platform, and start-up fails; the same start-up with the kernel's events succeeds.
#include <gtest/gtest.h>

#include <string>

#include "bKernel/crc.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "bSound/aram.h"
#include "sdk/os.h"
#include "bSound/sound.h"
#include "bSound/wave.h"
#include "host/plaudio.h"
#include "host/plsound.h"
#include "qftest.h"

namespace {

class SoundStartUp : public ::testing::Test {
 protected:
  static constexpr unsigned int kInitFlags = 0x80000204u;
  void SetUp() override {
    qftest::StartHeadlessHost("soundstartup");
    PLAIReset();
    PLSoundReset();
    PLARSetSize(1u << 20);
    // The kernel's start up to the sound library, all but its events.
    OSInit();
    bInitTimer();
    ASSERT_EQ(bInitVirtualMemory(kInitFlags), 1);
    qftest::StartHeap(4u << 20);
  }
  void TearDown() override {
    bShutdownTimer();
    PLSoundLogEnable(0);
    PLSoundReset();
    PLAIReset();
  }
  /// The AX call log from line `from` on, one call a line.
  static std::string Calls(u32 from = 0) {
    std::string out;
    for (u32 i = from; i < PLSoundLogCount(); ++i) out += std::string(PLSoundLogLine(i)) + "\n";
    return out;
  }
};

TEST_F(SoundStartUp, AMusicLayerThatFailsShutsTheOtherLayersDownAndStartUpFails) {
  // Before the kernel's events run, the streams' events cannot be made: the music layer fails.
  PLSoundLogEnable(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(bInitSound(), 0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("bInitSpecificMusic: the stream events cannot be made"), std::string::npos) << log;
  // Every layer is down again: no channel holds a voice and the platform layer has quit the mixer.
  for (int c = 0; c < BNOOFSOUNDCHANNELS; ++c) EXPECT_EQ(bSoundChannel[c].hal.soundBuffer, nullptr) << c;
  EXPECT_EQ(bSoundInfo.valid, 0);
  const int init = PLSoundLogFind("AXInit", 0);
  const int quit = PLSoundLogFind("AXQuit", 0);
  ASSERT_GE(init, 0) << Calls();
  EXPECT_GT(quit, init) << Calls();

  // With the events running, the same start-up brings all three layers up, and shutdown ends them.
  bInitEvents();
  const u32 second = PLSoundLogCount();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(bInitSound(), 1);
  for (const char* name : {"_AudioBkgLoad1", "_AudioBkgLoad2", "_AudioBkgDMA1", "_AudioBkgDMA2"})
    EXPECT_NE(bFindEvent(bkStringLwrCRC(name, 0)), nullptr) << name;
  EXPECT_EQ(bSoundInfo.valid, 1);
  EXPECT_EQ(PLSoundLogFind("AXQuit", second), -1) << Calls(second);
  bShutdownSound();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(bFindEvent(bkStringLwrCRC("_AudioBkgLoad1", 0)), nullptr);
  EXPECT_EQ(bSoundInfo.valid, 0);
  bShutdownEvents();
}

}  // namespace
