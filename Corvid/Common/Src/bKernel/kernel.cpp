// The kernel's bring-up, tear-down and once-a-flip update.
#include "bKernel/kernel.h"

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"

// Starts the engine's modules in dependency order, stops them again and runs the periodic work
// that a caller selects by flag bits. bkInit calls bInitKernel first and then the stages that can
// fail; when one does, the stages already up are shut down, latest first, and 0 is returned.
// bkShutdown follows much the same path from a complete start, and both end in bShutdownKernel.
// bkUpdate keeps the sound clock in the globals below.
u32 bBkInitFlags = 0;
int bSoundTimerInited = 0;
unsigned long long bSoundTimer = 0;
float bSoundTimeMilliseconds = 0.0f;

// mainFunc is not expected to return: if it does, the program ends in OSPanic.
void bRun(void (*mainFunc)(void*), void* context) {
  bInitCRCTable();
  mainFunc(context);
  OSPanic("kernel.cpp", 116, "End of program");
}

int bInitKernel() {
  OSInit();
  bInitFileGC();
  bInitFile();
  bInitDebug();
  bInitTimer();
  bInitEvents();
  bInitResources();
  bKernelInitBkgLoad();
  return 1;
}

void bShutdownKernel() {
  bkDeleteFilenameTable(0);
  if (!bResourceListEmpty()) {
    bkPrintf("\n*** RESOURCE LEAKS DETECTED :\n");
    bkListResources(0xFFFFFFFFu);
    bkPrintf("\n");
  } else {
    bkPrintf("Resource list is clean\n");
  }
  bkDeleteAllResources();
  bShutdownFile();
  bShutdownEvents();
  bShutdownTimer();
  bkPerfMonShutdown();
  // Every module has given its blocks back by now, so the heap reports what is left while the log is
  // still open, and goes last of all: its lock is in use until the log closes.
  const int heapStarted = bHeap.heapSize != 0;
  // bkInit also comes here when the heap could not be started, so the report and the heap's
  // shutdown depend on its size being non-zero.
  if (heapStarted) bkHeapReportLeaks();
  bShutdownDebug();
  if (heapStarted) bShutdownHeap();
}

int bkInit(void* heapBase, unsigned int heapSize, unsigned int flags) {
  bBkInitFlags = flags;
  bInitKernel();
  bInitMaths();
  // The heap is not tried if virtual memory fails; either failure needs the same clean-up.
  if (!bInitVirtualMemory(flags) || !bInitHeap(heapBase, heapSize)) {
    bShutdownKernel();
    return 0;
  }
  bPrepareDiskEvents();
  if (!bInitDisplay()) {
    bShutdownKernel();
    return 0;
  }
  bInitInput(flags);
  if (!bInitActor()) {
    bShutdownInput();
    bShutdownDisplay();
    bShutdownKernel();
    return 0;
  }
  if (!bInitSound()) {
    bShutdownActor();
    bShutdownInput();
    bShutdownDisplay();
    bShutdownKernel();
    return 0;
  }
  return 1;
}

void bkShutdown() {
  bdEnableConsoleWindow(0);
  bKernelShutdownBkgLoad();
  bShutdownSound();
  bShutdownActor();
  bShutdownInput();
  bShutdownDisplay();
  bShutdownCommandLine();
  bShutdownModules();
  bShutdownMaths();
  bShutdownKernel();
}

void bkUpdate(int flags) {
  // Pooling is off for the whole update, and is turned back on at the end if it was on before.
  int pooling = bkHeapEnablePooling(0);
  if (flags & 0x8) {
    bUpdateBkgLoad();
    bHandleDVDErrors(nullptr);
  }
  if (flags & 0x10) {
    bProcessRumble();
    bUpdateRumble(bLastFrameDuration);
    bResetCheck(0);
  }
  if (flags & 0x40) {
    bUpdateARAM();
    bUpdateMusic();
    unsigned long long now = bkTimerRead();
    // The first sound update takes the present time as its start, so it adds a delta of zero
    // instead of the time since the timer began.
    if (!bSoundTimerInited) {
      bSoundTimer = now;
      bSoundTimerInited = 1;
    }
    bSoundTimeMilliseconds += bkTimerToMilliseconds(bkTimerDelta(bSoundTimer, now));
    bSoundTimer = now;
    bUpdateSoundPatches((unsigned int)bSoundTimeMilliseconds);
  }
  bUpdateModules(flags);
  if (pooling) bkHeapEnablePooling(1);
}
