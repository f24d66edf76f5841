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
// "--input FILE", "--card-a DIR", "--card-b DIR") out of the command line, leaving the words that
// belong to the program. Returns 0 and logs to stderr when an option lacks its value.
int PLHostParseCommandLine(int* argc, char** argv);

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

// The frame last presented, as 8-bit RGB rows (640 x 512 unless the display set another size).
void PLHostSetPresentedFrame(const u8* rgb, int width, int height);
int PLHostWritePNG(const char* path, const u8* rgb, int width, int height);
int PLHostWriteScreenshot(const char* name);  // the presented frame into the output folder

// Fires the alarms that are due (each retrace wait calls it).
void PLPollAlarms(void);

// Ends the process as the console stopping: writes the last screenshot of a headless run first.
void PLHostExit(int code) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif
