// Host side of the platform layer: what a development kit provides around the console (its
// command line, host files, the output folder) and the controls that tests and the host's own start
// code use (the virtual clock, frame budget, screenshots). The system's code reaches these only
// from its GameCube back-end files.
#pragma once
#include "sdk/types.h"
#include "sdk/os.h"

#ifdef __cplusplus
extern "C" {
#endif

// Takes the host's own options ("--window", "--headless", "--frames N", "--out DIR", "--disc DIR",
// "--input FILE", "--card-a DIR", "--card-b DIR", "--help") out of the command line, leaving the words
// that belong to the program. Returns 0 when an option is unknown (any word starting with "--") or
// lacks a good value; PLHostStart says which.
int PLHostParseCommandLine(int* argc, char** argv);
// The program's first step: takes the host options out and checks them and what they name (the output
// folder can be written, the disc folder read, the input script is accepted). "--help" prints the usage
// and ends with status 0; a bad option prints a line naming it, then the usage, and ends with status 2;
// a default folder that cannot be used ends with status 1. Then Ctrl-C (SIGINT) and SIGTERM request the
// end of the run (PLHostQuitRequested); a second one ends the process at once.
void PLHostStart(int* argc, char** argv);
const char* PLHostUsage(void);
// The run should end: its frame budget is spent, the window's close button was pressed, or Ctrl-C or
// SIGTERM came.
int PLHostQuitRequested(void);
// The run could not do its job (a file of its output could not be written, ...): it ends with a
// non-zero status, whatever else happens.
void PLHostFail(void);
int PLHostFailed(void);

int PLHostIsHeadless(void);
const char* PLHostOutputDir(void);  // where host files, the log and screenshots go; created on demand
const char* PLHostDiscDir(void);    // the folder that stands for the disc
const char* PLHostInputScript(void);  // NULL when none was given
const char* PLHostCardDir(int slot);  // NULL when none was given: the card is then "card-a" or "card-b" in the output folder
void PLHostSetOutputDir(const char* dir);
void PLHostSetDiscDir(const char* dir);

// Frames shown so far (one per frame buffer presented), and the budget of a headless run.
u32 PLHostFramesShown(void);
void PLHostFrameShown(void);
void PLHostSetFrameBudget(u32 frames);  // 0: no budget
int PLHostFrameBudgetSpent(void);

// Files on the host, relative to the output folder. Names may not climb out of it.
int PLHostFileCreate(const char* name);  // handle, or -1
int PLHostFileWrite(int fd, const void* data, int bytes);  // bytes written, or -1
int PLHostFileClose(int fd);

// The virtual clock of headless runs: it moves one retrace per retrace wait, a little on every
// read of the time base and on every yield, so waits end and runs repeat exactly.
int PLClockIsVirtual(void);
void PLClockSetVirtual(int on);
void PLClockAdvance(OSTime ticks);
void PLClockSet(OSTime ticks);
OSTime PLClockPeek(void);  // the time without moving it
// Waits until every thread the engine waits on (each thread the OS created, the disc reader) is
// blocked where only another can wake it, or has nothing to do: the virtual clock moves on only then
// (each retrace and each yield; and a thread that the program's thread wakes runs as far as it can
// before the waker goes on), so a run does not depend on the host's speed or load. Headless only.
// PL_TEST_DELAYS=SEED in the environment makes the host hostile for tests: the disc reader and those
// threads pause for random (seeded) times at every step.
void PLSettleThreads(void);
// Sets the calendar (local time) that the time base reads as now; month 1-12.
void PLHostSetCalendar(int year, int month, int day, int hour, int minute, int second);

// The console's reset button and restart, for tests. A restart handler replaces ending the process.
void PLHostSetResetButton(int down);
typedef void (*PLResetHandler)(int reset, u32 resetCode, BOOL forceMenu);
void PLHostSetResetHandler(PLResetHandler handler);
u32 PLHostResetCount(void);
void PLHostSetLanguage(u8 language);

// A fixed-address block below 2 GB; stops the program with a clear message if it cannot be had.
void* PLReserveFixed(uintptr_t address, size_t size, const char* what);

// The frame last presented, as the video interface holds it: YUV 4:2:2 rows `stride` bytes apart, or
// null for black (640 x 512 unless the display set another size). It is kept, and turned into RGB
// only when a screenshot is written.
void PLHostSetPresentedFrame(const u8* yuv, size_t stride, int width, int height);
int PLHostWritePNG(const char* path, const u8* rgb, int width, int height);
int PLHostWriteScreenshot(const char* name);  // the presented frame into the output folder

// Fires the alarms that are due (each retrace wait calls it).
void PLPollAlarms(void);

// Ends the process as the console stopping: a headless run writes the last frame shown (not what a
// blanked display presents after it) as its screenshot first and prints
// where its output went ("debug log: out/debugLog.txt, screenshot: out/screenshot.png"). The status is
// `code`, or 1 where `code` is 0 but the run failed (PLHostFail).
void PLHostExit(int code) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif
