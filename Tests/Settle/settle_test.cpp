// The virtual clock's settle step: after the program's thread wakes a thread, and at a yield or a
// retrace wait, every thread the engine waits on has done what it can, whatever the host's scheduling. The whole program runs on the hostile host (the
// disc reader and the threads pause at random at every step), so a settle that misses a thread shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <string>

#include "qftest.h"
#include "sdk/dvd.h"
#include "sdk/os.h"
#include "sdk/vi.h"

namespace {

// Before anything of the platform starts, so that its delays are on from the first step.
const int gHostile = setenv("PL_TEST_DELAYS", "17", 1);

const u32 kStack = 64 * 1024;

struct Worker {
  OSThread thread;
  u8 stack[kStack] __attribute__((aligned(32)));
};

// Two threads in a chain: the first waits on a semaphore and hands each wake to the second through a
// queue; the second reads a disc file for each message. Every step is a wait that only another
// thread ends.
struct Chain {
  OSSemaphore kick;
  OSMessageQueue queue;
  OSMessage messages[4];
  std::atomic<int> first{0}, second{0}, bytes{0};
  std::atomic<int> quit{0};
  Worker a, b;
};
Chain* gChain;

void* First(void*) {
  for (;;) {
    OSWaitSemaphore(&gChain->kick);
    if (gChain->quit) break;
    ++gChain->first;
    OSSendMessage(&gChain->queue, (OSMessage)1, OS_MESSAGE_BLOCK);
  }
  OSSendMessage(&gChain->queue, (OSMessage)0, OS_MESSAGE_BLOCK);
  return nullptr;
}

void* Second(void*) {
  for (;;) {
    OSMessage m = nullptr;
    OSReceiveMessage(&gChain->queue, &m, OS_MESSAGE_BLOCK);
    if (!m) break;
    DVDFileInfo fi;
    if (DVDOpen("data.bin", &fi)) {
      static u8 buffer[64] __attribute__((aligned(32)));
      const s32 got = DVDReadPrio(&fi, buffer, 64, 0, 2);
      if (got > 0) gChain->bytes += got;
      DVDClose(&fi);
    }
    ++gChain->second;
  }
  return nullptr;
}

class Settle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gHostile, 0);
    qftest::UseHeadlessHost();
    PLClockSetVirtual(1);
    disc_ = qftest::MakeTempDir("settle_disc");
    std::ofstream(disc_ + "/data.bin") << std::string(64, 'd');
    PLHostSetDiscDir(disc_.c_str());
    DVDInit();
    gChain = new Chain();
    OSInitSemaphore(&gChain->kick, 0);
    OSInitMessageQueue(&gChain->queue, gChain->messages, 4);
    ASSERT_TRUE(OSCreateThread(&gChain->a.thread, First, nullptr, gChain->a.stack + kStack, kStack, 16, 0));
    ASSERT_TRUE(OSCreateThread(&gChain->b.thread, Second, nullptr, gChain->b.stack + kStack, kStack, 16, 0));
  }
  void TearDown() override {
    gChain->quit = 1;
    OSSignalSemaphore(&gChain->kick);
    OSJoinThread(&gChain->a.thread, nullptr);
    OSJoinThread(&gChain->b.thread, nullptr);
    PLDestroySemaphore(&gChain->kick);
    delete gChain;
    PLDVDResetHost();
  }
  std::string disc_;
};

struct WaitCase {
  const char* name;
  void (*wait)();
};

const WaitCase kWaits[] = {
    // The program's thread that wakes a thread lets it run first, as far as it can.
    {"TheWakeItself", [] {}},
    {"Yield", [] { OSYieldThread(); }},
    {"Retrace", [] { VIWaitForRetrace(); }},
};

TEST_F(Settle, EveryThreadHasDoneWhatItCanWhenTheClockMovesOn) {
  // Threads created and then started: the start is a wake like any other.
  OSResumeThread(&gChain->a.thread);
  OSResumeThread(&gChain->b.thread);
  for (const WaitCase& w : kWaits) {
    const int base = gChain->second;
    for (int i = 1; i <= 20; ++i) {
      OSSignalSemaphore(&gChain->kick);
      w.wait();
      ASSERT_EQ(gChain->first, base + i) << w.name;
      ASSERT_EQ(gChain->second, base + i) << w.name;
      ASSERT_EQ(gChain->bytes, (base + i) * 64) << w.name;
    }
  }
}

TEST_F(Settle, AWaitOnAHeldDriveDoesNotHoldTheClock) {
  OSResumeThread(&gChain->a.thread);
  OSResumeThread(&gChain->b.thread);
  PLDVDHoldQueue(TRUE);
  testing::internal::CaptureStderr();
  OSSignalSemaphore(&gChain->kick);
  OSYieldThread();
  // The second thread waits for its read, which the held drive cannot serve: it has done what it can.
  EXPECT_EQ(gChain->first, 1);
  EXPECT_EQ(gChain->second, 0);
  PLDVDHoldQueue(FALSE);
  OSYieldThread();
  EXPECT_EQ(gChain->second, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("did not settle"), std::string::npos);
}

}  // namespace

namespace {

std::atomic<int> gLateDone{-1}, gOnTimeDone{-1};
std::atomic<int> gRetraces{0};
void LateRead(s32, DVDFileInfo*) { gLateDone = gRetraces.load(); }
void OnTimeRead(s32, DVDFileInfo*) { gOnTimeDone = gRetraces.load(); }

TEST_F(Settle, ADelayedFilesAsynchronousReadCompletesInTheRetraceItsDelayNames) {
  OSResumeThread(&gChain->a.thread);
  OSResumeThread(&gChain->b.thread);
  std::ofstream(disc_ + "/late.bin") << std::string(64, 'l');
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLDVDSetFileDelay("missing.bin", 3));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.bin"), std::string::npos);
  ASSERT_TRUE(PLDVDSetFileDelay("LATE.BIN", 3));
  for (int run = 0; run < 2; ++run) {
    gRetraces = 0;
    gLateDone = gOnTimeDone = -1;
    DVDFileInfo late, onTime;
    ASSERT_TRUE(DVDOpen("late.bin", &late));
    ASSERT_TRUE(DVDOpen("data.bin", &onTime));
    static u8 a[64] __attribute__((aligned(32))), b[64] __attribute__((aligned(32)));
    ASSERT_TRUE(DVDReadAsyncPrio(&late, a, 64, 0, LateRead, 2));
    ASSERT_TRUE(DVDReadAsyncPrio(&onTime, b, 64, 0, OnTimeRead, 2));
    EXPECT_EQ(gOnTimeDone, 0) << "served before the call returns";
    EXPECT_EQ(gLateDone, -1);
    EXPECT_EQ(DVDGetFileInfoStatus(&late), DVD_STATE_WAITING);
    for (int frame = 1; frame <= 4; ++frame) {
      VIWaitForRetrace();
      gRetraces = frame;
      EXPECT_EQ(gLateDone, frame < 3 ? -1 : 2) << "run " << run << ", retrace " << frame;
    }
    EXPECT_EQ(memcmp(a, std::string(64, 'l').data(), 64), 0);
    // A synchronous read is never held back.
    EXPECT_EQ(DVDReadPrio(&late, a, 64, 0, 2), 64);
    DVDClose(&late);
    DVDClose(&onTime);
  }
  PLDVDResetHost();
  DVDFileInfo late;
  ASSERT_TRUE(DVDOpen("late.bin", &late));
  static u8 c[64] __attribute__((aligned(32)));
  gLateDone = -1;
  gRetraces = 0;
  ASSERT_TRUE(DVDReadAsyncPrio(&late, c, 64, 0, LateRead, 2));
  EXPECT_EQ(gLateDone, 0) << "the reset takes the delay away";
  DVDClose(&late);
}

}  // namespace
