/*
 * Checks the frame timing of CFSystem, the start-up commands taken from the command line, and the
 * switch between 50 and 60 Hz. Time comes from a virtual clock that the tests move themselves, so
 * frame lengths are exact and do not depend on the host's speed. The command tests fill feEnvVars,
 * run the command functions and then look at the mode stack or the search paths. The display test
 * brings up the kernel and system itself and takes them down again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bDisplay/display.h"
#include "bKernel/file.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFHandlers.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "qfcommandline.h"
#include "qftest.h"
#include "sdk/vi.h"

namespace {

using qftest::CommandLine;

// That is 40500000 ticks a second, the figure the display test divides by its refresh rates.
const unsigned long long kMs = 40500;  // ticks per millisecond

// The clock is made virtual before the timer is initialised, so the system never measures from
// real time.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    PLClockSetVirtual(1);
    bInitTimer();
    sys = new ("File", 0, 0x100D) CFSystem();
  }
  void TearDown() override { delete sys; }

  // One frame of the given length measured from the end of the last one.
  void RunFrame(unsigned long long ticks) {
    // The last frame's end is set to now, so the update sees exactly the ticks added below and
    // nothing of the time the test itself used.
    sys->frameEnd = bkTimerRead();
    PLClockAdvance((OSTime)ticks);
    sys->fUpdate();
  }
  CFSystem* sys;
};

TEST_F(Frame, AFastFrameIsHeldToTheTargetRate) {
  unsigned long long start = bkTimerRead();
  RunFrame(5 * kMs);
  // A frame of 5 ms is stretched to 20 ms, that is 1/50 s or 1.2 sixtieths, by waiting on the
  // clock.
  EXPECT_GE(CFSystem::deltaTSeconds, 1.0f / 50.0f);
  EXPECT_GE(CFSystem::deltaT60ths, 1.2f);
  EXPECT_LT(CFSystem::deltaT60ths, 1.21f);
  EXPECT_GE(bkTimerDelta(start, bkTimerRead()), 20 * kMs);
}

TEST_F(Frame, ASlowFrameCountsAsTheMinimumRate) {
  RunFrame(100 * kMs);
  // The 100 ms are cut to 1/25 s, which is 0.04 s or 2.4 sixtieths, so one long frame cannot make
  // the game jump.
  EXPECT_FLOAT_EQ(CFSystem::deltaT60ths, 2.4f);
  EXPECT_FLOAT_EQ(CFSystem::deltaTDebugSeconds, CFSystem::deltaTSeconds);
}

TEST_F(Frame, TimeStretchAppliesToGameTimeOnly) {
  sys->enableTimeStretch = 1;
  sys->timeStretch = 0.5f;
  RunFrame(100 * kMs);
  // The limit comes first and the stretch after it: 0.04 x 0.5 = 0.02. The debug time keeps the
  // 0.04.
  EXPECT_FLOAT_EQ(CFSystem::deltaTSeconds, 0.02f);
  EXPECT_FLOAT_EQ(CFSystem::deltaTDebugSeconds, 0.04f);
}

TEST_F(Frame, FixedTimeStep) {
  sys->enableTimeStep = 1;
  for (unsigned long long ms : {1ull, 30ull, 200ull}) {
    RunFrame(ms * kMs);
    EXPECT_FLOAT_EQ(CFSystem::deltaTSeconds, 1.0f / 50.0f) << ms;
  }
}

TEST_F(Frame, TimeOutEndsTheLoopAfterTheFramePassingIt) {
  sys->timeOut = 0;
  // 300 frames of 21 ms make 6.3 s, more than the 5 s used below, which shows that a timeOut of 0
  // means no limit.
  for (int i = 0; i < 300; ++i) RunFrame(21 * kMs);
  EXPECT_EQ(sys->quit, 0);
  delete sys;
  sys = new ("File", 0, 0x100D) CFSystem();
  sys->timeOut = 5;
  int frames = 0;
  float before = 0.0f;
  // The cap of 1000 frames keeps the test from hanging if the time-out never comes; about 239
  // frames are expected.
  while (!sys->quit && frames < 1000) {
    // Kept from before the frame, to show that the loop ended in the first frame that passed 5 s.
    before = CFSystem::timeRunningSeconds;
    RunFrame(21 * kMs);
    ++frames;
  }
  EXPECT_EQ(sys->quit, 1);
  EXPECT_GT(CFSystem::timeRunningSeconds, 5.0f);
  EXPECT_LE(before, 5.0f);
}

TEST_F(Frame, LanguageFallsBackToTheConsoles) {
  CommandLine cl({"language=zz"});
  feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
  feEnvVars->fFromCommandLine();
  PLHostSetLanguage(OS_LANG_GERMAN);
  sys->fInitialise();
  EXPECT_EQ(bLanguage, BLANGUAGEID_D);
  // Replaces the unknown "zz" instead of adding a second entry. The console is still set to
  // German, so a valid word must outrank it.
  feEnvVars->SetVar("language", "FIN", 1);
  sys->fInitialise();
  EXPECT_EQ(bLanguage, BLANGUAGEID_FIN);
  PLHostSetLanguage(OS_LANG_ENGLISH);
  delete feEnvVars;
  feEnvVars = nullptr;
}

// --- the command-line commands ---

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    feRegisterEngineClasses();
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
    feStreamHandler = new ("File", 0, 0x100D) CFStreamHandler();
    // The count is global, so paths added by an earlier test would use up places here.
    bFileSearchPaths = 0;
  }
  void TearDown() override {
    delete feModeStack;
    delete fePackageHandler;
    delete feStreamHandler;
    delete feEnvVars;
    feEnvVars = nullptr;
  }
  void Load(std::vector<std::string> words) {
    CommandLine cl(std::move(words));
    feEnvVars->fFromCommandLine();
  }
  // Pushing a mode only queues it, so the queue is run before looking. Null means there is not
  // exactly one mode; the cast is unchecked and relies on that mode being a world.
  CFMode_World* OnlyWorld() {
    feModeStack->fRunActionQueue();
    if (feModeStack->stackSize != 1) return nullptr;
    return static_cast<CFMode_World*>(feModeStack->stack[0]);
  }
};

// The value is cut at its last separator of either kind: "a\b/c" gives the name "c" and the path
// "a\b\". Slashes in the path become backslashes and a leading separator is dropped.
TEST_F(Commands, WorldValueSplitsIntoRootPathAndName) {
  struct Case {
    const char* value;
    const char* world;
    const char* path;
  } cases[] = {{"levels/w1", "w1", "levels\\"}, {"/w1", "w1", ""}, {"w1", "w1", ""},
               {"a\\b/c", "c", "a\\b\\"},     {"\\x\\y", "y", "x\\"}};
  for (const Case& c : cases) {
    // Removes the previous row's value, because a repeated name is kept beside the old one.
    feEnvVars->Free();
    Load({std::string("world=") + c.value});
    testing::internal::CaptureStderr();
    ProcessModeEnvCommands();
    testing::internal::GetCapturedStderr();
    CFMode_World* w = OnlyWorld();
    ASSERT_NE(w, nullptr) << c.value;
    EXPECT_STREQ(w->worldName, c.world) << c.value;
    EXPECT_STREQ(w->packagePath, c.path) << c.value;
    // Empties the stack, as OnlyWorld accepts exactly one mode in the next row.
    feModeStack->fFlushNow(1, nullptr);
  }
}

TEST_F(Commands, NoWorldAndAnEmptyDefaultPushesNothing) {
  Load({"fps=50"});
  ProcessModeEnvCommands();
  feModeStack->fRunActionQueue();
  EXPECT_EQ(feModeStack->stackSize, 0);
}

TEST_F(Commands, OverlongWorldValueIsRefused) {
  Load({"world=" + std::string(200, 'w')});
  testing::internal::CaptureStderr();
  ProcessModeEnvCommands();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
  CFMode_World* w = OnlyWorld();
  ASSERT_NE(w, nullptr);
  // The mode is still pushed but with an empty name, not with the first part of the long one.
  EXPECT_STREQ(w->worldName, "");
}

TEST_F(Commands, AFifthSearchPathIsIgnored) {
  Load({"addsearchpath=a", "addsearchpath=b", "addsearchpath=c", "addsearchpath=d", "addsearchpath=e"});
  ProcessEnvCommands();
  // The first four are kept in order and the fifth neither replaces one nor is written past them.
  ASSERT_EQ(bFileSearchPaths, 4);
  EXPECT_STREQ(bFileSearchPath[0], "a");
  EXPECT_STREQ(bFileSearchPath[3], "d");
}

}  // namespace

namespace {

TEST(PalToggle, SwitchesBetween50And60Hz) {
  bInitCRCTable();
  // A heap left by an earlier test has to go first, since bkInit sets up its own.
  if (bHeap.heapSize) bShutdownHeap();
  std::string dir = qftest::MakeTempDir("pal");
  PLHostSetOutputDir(dir.c_str());
  PLClockSetVirtual(1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(bkInit(nullptr, 8u << 20, 0), 1);
  CFSystem* sys = new ("File", 0, 0x100D) CFSystem();
  // Chosen before fStartup, which sets the video mode from it.
  sys->displayFlags = 4;
  ASSERT_EQ(sys->fStartup(), 1);
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_PAL);

  auto flipTicks = [] {
    unsigned long long t0 = bkTimerRead();
    bdFlip(0, 0, 0, 127, 0);
    return bkTimerDelta(t0, bkTimerRead());
  };
  // This flip is not measured: it may begin partway through a field, and only the one after it
  // lasts a whole field.
  flipTicks();
  // One field at 50 Hz is 810000 ticks; at 60 Hz, further down, it is 675000.
  EXPECT_NEAR((double)flipTicks(), 40500000.0 / 50, 100.0);

  // The wanted mode is stored first and only the toggle applies it, to the flags and the video
  // format together.
  sys->nextPalMode = 0;
  sys->fTogglePALMode();
  EXPECT_EQ(sys->palMode, 0);
  // The mask keeps just the two mode bits, 4 for PAL and 2 for NTSC, so changes in other flags do
  // not matter and both being set would fail.
  EXPECT_EQ(sys->displayFlags & 6u, 2u);
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_NTSC);
  flipTicks();
  EXPECT_NEAR((double)flipTicks(), 40500000.0 / 60, 100.0);

  sys->nextPalMode = 1;
  sys->fTogglePALMode();
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_PAL);
  EXPECT_EQ(sys->displayFlags & 6u, 4u);
  sys->fShutdown();
  delete sys;
  bkShutdown();
  testing::internal::GetCapturedStderr();
}

}  // namespace
