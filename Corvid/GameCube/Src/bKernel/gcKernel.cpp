// The GameCube services of the kernel: mutex wrappers, the stored command line, the OS heap's free
// memory, the reset check and the console's language.
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "host/plhost.h"
#include "sdk/dvd.h"
#include "sdk/pad.h"
#include "sdk/vi.h"

// Wraps the OS mutexes, keeps the program's arguments and carries a reset from request to restart.
// bResetCheck is polled, as the disc waits do: while the button is held or a save is active it
// only remembers the request in resetPending, and a later call acts on it. It then stops sound and
// video and raises the _Reset event, or falls back to HardwareReset when the disc, the request or
// the event's clients rule that out.
int bArgc = 0;
char** bArgv = nullptr;
int bOSHeap = -1;
// Holds the request's value, not just a flag, so a postponed request of 2 is still 2 when it is
// taken up.
int resetPending = 0;
int bResetCheckDiskDoneByUser = 0;
char buf[2];

// --- mutexes: no locking with interrupts disabled, so interrupt-level code never blocks ---

static inline int InterruptsEnabled() { return PLInterruptsEnabled(); }

OSMutex* bkCreateMutex(OSMutex* mutex) {
  OSInitMutex(mutex);
  return mutex;
}

// Returns 1 even when no lock was taken, so a wait and its release must run under the same
// interrupt state.
int bkWaitMutex(OSMutex* mutex) {
  if (InterruptsEnabled()) PLLockMutexInline(mutex);
  return 1;
}

int bkReleaseMutex(OSMutex* mutex) {
  if (InterruptsEnabled()) PLUnlockMutexInline(mutex);
  return 1;
}

int bkDeleteMutex(OSMutex* mutex) {
  if (!OSTryLockMutex(mutex)) {
    bkPrintf("bkDeleteMutex: Mutex not deleted since it is still in used\n");
    return 0;
  }
  OSUnlockMutex(mutex);
  // The try-lock also succeeds for a thread that already owns the mutex; count is then still above
  // zero here and the mutex is kept.
  if (mutex->count == 0) PLDestroyMutex(mutex);
  return 1;
}

// --- command line ---

int bInitCommandLine(int argc, char** argv) {
  // The development host's own options (output folder, disc folder, frame budget, window) are taken
  // out here; what is left belongs to the program.
  PLHostParseCommandLine(&argc, argv);
  bArgc = argc;
  bArgv = argv;
  return 0;
}

void bShutdownCommandLine() {}

void bkGetCommandLine(int* argc, char*** argv) {
  // Drops the program's name: a stored count of 3 is handed out as 2, starting at the second
  // string.
  if (bArgc > 0) {
    *argc = bArgc - 1;
    *argv = bArgv + 1;
  } else {
    *argc = 0;
    *argv = bArgv;
  }
}

int bkGetSystemFreeMemory() { return (int)OSCheckHeap(bOSHeap); }

// --- reset ---

void resetWaitForSystemToFinish() {
  bsStopAllChannels();
  bStopAllAudioStreams();
  bStopVideo();
}

static void HardwareReset(int request) {
  VISetBlack(TRUE);
  // The black setting takes effect at the retrace after the flush, hence the wait before the
  // system goes down.
  VIFlush();
  VIWaitForRetrace();
  bDisplaySetFirstFrame(1);
  OSResetSystem(1, 0, request == 2 ? TRUE : FALSE);
}

int bResetCheck(int request) {
  if (bDiskErrorString[0] == BDISKERROR_FATAL_ERROR) return 0;
  if (resetPending) request = resetPending;
  if (bResetPressed()) {
    request = 1;
    resetPending = 1;
    bResetDebounce();
    buf[0] = '1';
    buf[1] = 0;
  }
  if (OSGetResetButtonState()) {
    // The reset happens when the button is released.
    resetPending = 1;
    buf[0] = '0';
    buf[1] = 0;
    return 0;
  }
  if (!request) return 0;
  if (bGameSaveActive()) {
    resetPending = request;
    return 0;
  }
  biStopRumble(-1);
  PADRecalibrate(PAD_CHAN0_BIT);
  PADRecalibrate(PAD_CHAN1_BIT);
  PADRecalibrate(PAD_CHAN2_BIT);
  PADRecalibrate(PAD_CHAN3_BIT);
  // Cleared before the event, so that a nested bResetCheck(0), as from a foreground read in a
  // handler, does not start a second reset.
  resetPending = 0;
  resetWaitForSystemToFinish();
  if (!bResetCheckDiskDoneByUser && !DVDCheckDisk()) {
    bkPrintf("Disk changed: Forcing hardware reset\n");
    HardwareReset(request);
    return 1;
  }
  if (request == 2) {
    HardwareReset(2);
    return 1;
  }
  bkPrintf("Attempting software reset\n");
  _TBEvent* event = bFindEvent(bkStringLwrCRC("_Reset", 0));
  if (!event || !bEventHasClients(event)) {
    bkPrintf("No event setup: Forcing hardware reset\n");
    HardwareReset(request);
    return 1;
  }
  if (bDisplayFirstFrame()) {
    VISetBlack(FALSE);
    VIFlush();
  }
  if (!bkGenerateEvent("_Reset", buf, nullptr, 1)) {
    bkPrintf("Client _Reset failed: Forcing hardware reset\n");
    resetWaitForSystemToFinish();
    HardwareReset(request);
  }
  return 1;
}

EBLanguageID bkGetSystemLanguage() {
  switch (OSGetLanguage()) {
    case OS_LANG_ENGLISH: return BLANGUAGEID_US;
    case OS_LANG_GERMAN: return BLANGUAGEID_D;
    case OS_LANG_FRENCH: return BLANGUAGEID_F;
    case OS_LANG_SPANISH: return BLANGUAGEID_E;
    case OS_LANG_ITALIAN: return BLANGUAGEID_IT;
    case OS_LANG_DUTCH: return BLANGUAGEID_NL;
    default: return BLANGUAGEID_UNKNOWN;
  }
}
