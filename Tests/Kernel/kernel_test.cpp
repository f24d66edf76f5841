/*
 * Runs the kernel's start, shutdown, command line, mutex wrappers and reset check on the host.
 * StartKernel gives a test a new output folder and a virtual clock before it calls bkInit, and Log
 * reads back the debugLog.txt written there, so both depend on gDir naming the current folder. Log
 * checks go through InOrder where the sequence matters. The Reset fixture starts and stops the
 * kernel around each of its tests and counts resets through two callbacks that write to globals.
 * Heap, arena, command line and reset state belong to the process, so tests put back what they
 * change.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/kernel.h"
#include "qftest.h"

void fMain(void* context);

namespace {

std::string gDir;

// Brings the kernel up into a fresh output folder; returns bkInit's result.
int StartKernel(unsigned int heapSize, unsigned int flags) {
  bInitCRCTable();
  // A heap size other than 0 marks a heap still up from an earlier test; it is shut down so that
  // bkInit starts without one.
  if (bHeap.heapSize) bShutdownHeap();
  gDir = qftest::MakeTempDir("kernel");
  PLHostSetOutputDir(gDir.c_str());
  PLClockSetVirtual(1);
  return bkInit(nullptr, heapSize, flags);
}

std::string Log() { return qftest::ReadFile(gDir + "/debugLog.txt"); }

// Positions of each text in the log, in order; -1 where a text is missing or out of order.
bool InOrder(const std::string& log, std::initializer_list<const char*> texts) {
  size_t at = 0;
  // Stops at the first text not found and records the failure here, so callers may ignore the
  // returned value.
  for (const char* t : texts) {
    size_t p = log.find(t, at);
    if (p == std::string::npos) {
      ADD_FAILURE() << "missing or out of order: " << t << "\n" << log;
      return false;
    }
    // The next search begins one character past the start of this match, so a text listed twice
    // must occur twice in the log.
    at = p + 1;
  }
  return true;
}

TEST(Kernel, StartsAndStopsInOrder) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(StartKernel(8u << 20, 0), 1);
  EXPECT_NE(bFindEvent(bkStringLwrCRC("_DiskError", 0)), nullptr);
  EXPECT_NE(bFindEvent(bkStringLwrCRC("_reset", 0)), nullptr);
  // A block left allocated is the one leak reported: the report comes after every module has freed
  // its own blocks, and before the log closes.
  void* left = bkHeapAlloc(100, "left", 1, 0);
  ASSERT_NE(left, nullptr);
  // Twelve bytes: the eleven characters and the terminator. The leak report quotes the block's
  // contents, which is how the log check recognises it.
  memcpy(left, "left behind", 12);
  bkShutdown();
  testing::internal::GetCapturedStderr();
  const std::string log = Log();
  InOrder(log, {"Corvid 125.0.201", "Current time is", "ARAM Initialised for 16777216 bytes [16 MB]\n",
                "Virtual memory not used\n", "Available Memory", "Allocating from", "Resource list is clean\n",
                "'left behind"});
  size_t leaks = 0;
  // Counts the log lines that begin with a space and "0x". Each search resumes one past the last
  // hit, so the loop ends.
  for (size_t p = log.find("\n 0x"); p != std::string::npos; p = log.find("\n 0x", p + 1)) ++leaks;
  EXPECT_EQ(leaks, 1u) << log;
  EXPECT_EQ(bFindEvent(bkStringLwrCRC("_DiskError", 0)), nullptr);
}

TEST(Kernel, DisplayFailureUnwindsTheHeapAndTheKernel) {
  testing::internal::CaptureStderr();
  // Too small a heap for the display's FIFO.
  EXPECT_EQ(StartKernel(128u * 1024u, 0), 0);
  testing::internal::GetCapturedStderr();
  std::string log = Log();
  InOrder(log, {"Allocating from", "bInitDisplay: Unable to allocate the graphics FIFO", "Resource list is clean\n"});
  // No bkShutdown is needed after a failed start: bkInit has already taken the heap down, which
  // leaves the size at 0.
  EXPECT_EQ(bHeap.heapSize, 0);
}

TEST(Kernel, EngineReportsAFailedKernelStart) {
  // Both arena bounds are saved because they are shared by the whole process; leaving the arena at
  // 64 KB would starve later users of it.
  char* saveLo = (char*)OSGetArenaLo();
  char* saveHi = (char*)OSGetArenaHi();
  // The heap takes the whole arena but 1024 bytes by default: make the arena too small for the display.
  OSSetArenaHi(saveLo + 64 * 1024);
  // Static storage keeps the words valid after the test returns, even if the kernel still holds
  // pointers to them.
  static char prog[] = "quillfin";
  static char* argv[] = {prog, nullptr};
  bInitCommandLine(1, argv);
  gDir = qftest::MakeTempDir("enginefail");
  PLHostSetOutputDir(gDir.c_str());
  if (bHeap.heapSize) bShutdownHeap();
  testing::internal::CaptureStderr();
  fMain(nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  OSSetArenaLo(saveLo);
  OSSetArenaHi(saveHi);
  EXPECT_NE(err.find("bkAlert: Error during Corvid initialisation"), std::string::npos) << err;
}

TEST(Kernel, CommandLineWithoutArguments) {
  static char prog[] = "quillfin";
  static char* argv[] = {prog, nullptr};
  bInitCommandLine(1, argv);
  // Starts at -1 so that a call which left it untouched could not pass for a count of 0.
  int argc = -1;
  char** args = nullptr;
  bkGetCommandLine(&argc, &args);
  EXPECT_EQ(argc, 0);
}

TEST(Kernel, HostOptionsAreNotTheProgramsWords) {
  static char a0[] = "quillfin", a1[] = "--frames", a2[] = "3", a3[] = "fps=30", a4[] = "--headless";
  static char* argv[] = {a0, a1, a2, a3, a4, nullptr};
  bInitCommandLine(5, argv);
  int argc;
  char** args;
  bkGetCommandLine(&argc, &args);
  // Of five words one is left: the program name, "--frames" with its value "3", and "--headless"
  // are all taken out.
  ASSERT_EQ(argc, 1);
  EXPECT_STREQ(args[0], "fps=30");
  // Clears the frame budget so that no limit from "--frames 3" carries over to later tests.
  PLHostSetFrameBudget(0);
}

TEST(Kernel, MutexWrappersDoNotLockWithInterruptsDisabled) {
  qftest::StartHeap();
  OSMutex m;
  bkCreateMutex(&m);
  // The two flags form a handshake: held tells this thread that the mutex is taken, and release
  // lets the other thread give it up.
  std::atomic<int> held{0}, release{0};
  std::thread other([&] {
    bkWaitMutex(&m);
    held = 1;
    while (!release) std::this_thread::yield();
    bkReleaseMutex(&m);
  });
  while (!held) std::this_thread::yield();
  BOOL level = OSDisableInterrupts();
  EXPECT_EQ(bkWaitMutex(&m), 1);  // returns at once although another thread holds it
  EXPECT_EQ(bkReleaseMutex(&m), 1);
  OSRestoreInterrupts(level);
  testing::internal::CaptureStderr();
  // Deleting reports 0 and logs while the other thread holds the mutex; the same call succeeds
  // after the join. These checks are EXPECT, since an ASSERT returning early would destroy a
  // joinable thread and terminate the process.
  EXPECT_EQ(bkDeleteMutex(&m), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "bkDeleteMutex: Mutex not deleted since it is still in used\n"),
            std::string::npos);
  // Must come before the join: the other thread spins until this is set, and the join would wait
  // forever.
  release = 1;
  other.join();
  EXPECT_EQ(bkDeleteMutex(&m), 1);
}

// --- the reset check ---

int gHardResets = 0;
// -1 is neither menu value the tests expect, so it means that no hard reset has been seen yet.
int gMenu = -1;
void OnHardReset(int, u32, BOOL menu) {
  ++gHardResets;
  gMenu = menu;
}
std::string gResetParm;
int gResetCalls = 0;
void OnReset(const char*, const char* parm, void*, void*) {
  ++gResetCalls;
  gResetParm = parm ? parm : "";
}

class Reset : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capture lasts until TearDown. Google Test allows one stderr capture at a time, so a test of
    // this fixture must not start its own.
    testing::internal::CaptureStderr();
    ASSERT_EQ(StartKernel(8u << 20, 0), 1);
    PLHostSetResetHandler(OnHardReset);
    gHardResets = gResetCalls = 0;
    gResetParm.clear();
  }
  void TearDown() override {
    PLHostSetResetButton(0);
    PLHostSetResetHandler(nullptr);
    // A request left pending would be served by the next test's first check, so it is dropped
    // before the kernel goes down.
    resetPending = 0;
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
};

TEST_F(Reset, HeldButtonResetsOnlyWhenReleased) {
  _TBEventClient* client = bkTrapEventCallback("_Reset", OnReset, nullptr);
  ASSERT_NE(client, nullptr);
  PLHostSetResetButton(1);
  // Polling while the button is down never fires the event; the release does, on the next check.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bResetCheck(0), 0);
  EXPECT_EQ(gResetCalls, 0);
  PLHostSetResetButton(0);
  EXPECT_EQ(bResetCheck(0), 1);
  EXPECT_EQ(gResetCalls, 1);
  EXPECT_EQ(gResetParm, "0");
  EXPECT_EQ(gHardResets, 0);
  EXPECT_EQ(bResetCheck(0), 0);  // served once
  bkDeleteEventClient(client);
}

TEST_F(Reset, WithoutAListenerTheConsoleRestarts) {
  // With nobody trapping the event, a request of 1 ends in the hard reset handler with menu 0; a
  // request of 2 gives menu 1.
  EXPECT_EQ(bResetCheck(1), 1);
  EXPECT_EQ(gHardResets, 1);
  EXPECT_EQ(gMenu, 0);
  EXPECT_NE(Log().find("No event setup: Forcing hardware reset\n"), std::string::npos);
}

TEST_F(Reset, HardRequestReturnsToTheMenu) {
  EXPECT_EQ(bResetCheck(2), 1);
  EXPECT_EQ(gHardResets, 1);
  EXPECT_EQ(gMenu, 1);
}

TEST_F(Reset, NothingWithoutARequest) { EXPECT_EQ(bResetCheck(0), 0); }

}  // namespace
