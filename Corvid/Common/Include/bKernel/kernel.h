// The lower library's lifecycle: the entry, the kernel's bring-up and tear-down, the once-a-flip
// kernel update, mutex wrappers, the stored command line, the reset check and the console language.
#pragma once
#include "bKernel/bTypes.h"
#include "sdk/os.h"

#define BKINITFLAG_NONEXCLUSIVE 0x1
#define BKINITFLAG_VERBOSERESOURCES 0x2
#define BKINITFLAG_WHOLEARENA 0x4
#define BKINITFLAG_NODEBUGOUTPUT 0x8
#define BKINITFLAG_VIRTUALMEMORY 0x80
#define BKINITFLAG_DEBUGNOFILE 0x100
#define BKINITFLAG_DEBUGCONSOLE 0x200
#define BKINITFLAG_NOCOMMANDLINE 0x4000
#define BKINITFLAG_DSP32K 0x80000000u

extern u32 bBkInitFlags;
extern int bArgc;
extern char** bArgv;
extern int bOSHeap;
extern int resetPending;
extern int bResetCheckDiskDoneByUser;
extern char buf[2];
extern int bSoundTimerInited;
extern unsigned long long bSoundTimer;
extern float bSoundTimeMilliseconds;

/// Runs the main function with its context; stops the console with "End of program" if it returns.
void bRun(void (*mainFunc)(void*), void* context) __attribute__((noreturn));
/// Brings every module up; 1 when all started, else 0 with what had started shut down again.
int bkInit(void* heapBase, unsigned int heapSize, unsigned int flags);
void bkShutdown();
/// The kernel update; bits choose its steps (0x8 loading and disc errors, 0x10 rumble and reset,
/// 0x40 auxiliary RAM, music and sound patches; all bits for the registered modules).
void bkUpdate(int flags);
int bInitKernel();
void bShutdownKernel();

OSMutex* bkCreateMutex(OSMutex* mutex);
/// Locks, unless interrupts are disabled (then it does nothing); always 1.
int bkWaitMutex(OSMutex* mutex);
int bkReleaseMutex(OSMutex* mutex);
/// 1 if deleted, 0 (with a message) if still held.
int bkDeleteMutex(OSMutex* mutex);

int bInitCommandLine(int argc, char** argv);
void bShutdownCommandLine();
/// The arguments without the program name.
void bkGetCommandLine(int* argc, char*** argv);

int bkGetSystemFreeMemory();
/// Serves a pending reset (0 look, 1 soft, 2 hard); 1 when a reset was carried out or handed over.
int bResetCheck(int request);
void resetWaitForSystemToFinish();
EBLanguageID bkGetSystemLanguage();
