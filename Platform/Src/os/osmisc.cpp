// Start-up, reports, panics, the arena and the OS heap, caches, the locked cache, alarms, the reset
// button, restart and the console language.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "host/plhost.h"
#include "sdk/os.h"

namespace {

// The console's main memory arena, at a fixed address below 2 GB so that every address in it fits
// a 32-bit field. 24 MB, as much as the console has for the program's heap. It sits above the
// range in which the host may start the C library's heap (up to 1 GB past the executable).
const uintptr_t kArenaAddress = 0x60000000u;
const size_t kArenaSize = 24u * 1024u * 1024u;
// The locked data cache: a 16 KB scratch block, also at a 32-bit address.
const uintptr_t kLockedCacheAddress = 0x5F000000u;

u8* gArenaLo = nullptr;
u8* gArenaHi = nullptr;
u8* gLockedCache = nullptr;

struct OSHeapInfo {
  u8* start;
  u8* end;
  bool used;
};
OSHeapInfo gHeaps[4];
int gCurrentHeap = -1;

void EnsureArena() {
  if (gArenaLo) return;
  gArenaLo = (u8*)PLReserveFixed(kArenaAddress, kArenaSize, "the main memory arena");
  gArenaHi = gArenaLo + kArenaSize;
}

std::mutex gAlarmLock;
OSAlarm* gAlarms = nullptr;
int gResetButton = 0;
PLResetHandler gResetHandler = nullptr;
u32 gResetCount = 0;
u8 gLanguage = OS_LANG_ENGLISH;

}  // namespace

extern "C" {

void OSInit(void) {
  EnsureArena();
  LCEnable();
}

void OSReport(const char* msg, ...) {
  va_list ap;
  va_start(ap, msg);
  vfprintf(stderr, msg, ap);
  va_end(ap);
}

void OSPanic(const char* file, int line, const char* msg, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, msg);
  vsnprintf(text, sizeof text, msg, ap);
  va_end(ap);
  fprintf(stderr, "%s:%d: %s\n", file, line, text);
  // The console halting after the program's main function ends is how a run finishes.
  PLHostExit(strcmp(text, "End of program") == 0 ? 0 : 1);
}

void OSFatal(OSFatalColor fg, OSFatalColor bg, const char* msg) {
  (void)fg;
  (void)bg;
  fprintf(stderr, "FATAL: %s\n", msg);
  PLHostExit(1);
}

void* OSGetArenaLo(void) {
  EnsureArena();
  return gArenaLo;
}
void* OSGetArenaHi(void) {
  EnsureArena();
  return gArenaHi;
}
void OSSetArenaLo(void* addr) { gArenaLo = (u8*)addr; }
void OSSetArenaHi(void* addr) { gArenaHi = (u8*)addr; }

void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps) {
  (void)arenaEnd;
  (void)maxHeaps;
  memset(gHeaps, 0, sizeof gHeaps);
  gCurrentHeap = -1;
  return arenaStart;
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
  for (int i = 0; i < 4; ++i) {
    if (!gHeaps[i].used) {
      gHeaps[i] = {(u8*)start, (u8*)end, true};
      return i;
    }
  }
  return -1;
}

void OSDestroyHeap(OSHeapHandle heap) {
  if (heap >= 0 && heap < 4) gHeaps[heap].used = false;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
  OSHeapHandle old = gCurrentHeap;
  gCurrentHeap = heap;
  return old;
}

long OSCheckHeap(OSHeapHandle heap) {
  if (heap < 0 || heap >= 4 || !gHeaps[heap].used) return -1;
  // Nothing of the system allocates from the OS heap, so all of it is free.
  return (long)(gHeaps[heap].end - gHeaps[heap].start);
}

void DCInvalidateRange(void*, u32) {}
void DCFlushRange(void*, u32) {}
void DCStoreRange(void*, u32) {}
void DCFlushRangeNoSync(void*, u32) {}
void ICInvalidateRange(void*, u32) {}

void LCEnable(void) {
  if (!gLockedCache) gLockedCache = (u8*)PLReserveFixed(kLockedCacheAddress, LC_BASE_SIZE, "the locked cache");
}
void LCDisable(void) {}
void* LCGetBase(void) {
  LCEnable();
  return gLockedCache;
}
u32 LCStoreData(void* destAddr, void* srcAddr, u32 nBytes) {
  memmove(destAddr, srcAddr, nBytes);
  return (nBytes + 4095) / 4096;
}
u32 LCLoadData(void* destAddr, void* srcAddr, u32 nBytes) {
  memmove(destAddr, srcAddr, nBytes);
  return (nBytes + 4095) / 4096;
}
void LCQueueWait(u32) {}

// Alarms fire when the platform polls them (each retrace wait), on the polling
// thread with interrupts disabled, as interrupt-level handlers do.
void OSCreateAlarm(OSAlarm* alarm) { memset(alarm, 0, sizeof *alarm); }

static void InsertAlarm(OSAlarm* alarm) {
  alarm->next = gAlarms;
  gAlarms = alarm;
}

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler) {
  std::lock_guard<std::mutex> g(gAlarmLock);
  alarm->handler = handler;
  alarm->fire = PLClockPeek() + tick;
  alarm->period = 0;
  InsertAlarm(alarm);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
  std::lock_guard<std::mutex> g(gAlarmLock);
  alarm->handler = handler;
  alarm->fire = start;
  alarm->period = period;
  InsertAlarm(alarm);
}

void OSCancelAlarm(OSAlarm* alarm) {
  std::lock_guard<std::mutex> g(gAlarmLock);
  for (OSAlarm** p = &gAlarms; *p; p = &(*p)->next) {
    if (*p == alarm) {
      *p = alarm->next;
      alarm->handler = nullptr;
      return;
    }
  }
}

void PLPollAlarms(void) {
  for (;;) {
    OSAlarm* due = nullptr;
    {
      std::lock_guard<std::mutex> g(gAlarmLock);
      OSTime now = PLClockPeek();
      for (OSAlarm** p = &gAlarms; *p; p = &(*p)->next) {
        if ((*p)->fire <= now) {
          due = *p;
          if (due->period > 0) {
            due->fire += due->period;
          } else {
            *p = due->next;
          }
          break;
        }
      }
    }
    if (!due) return;
    OSAlarmHandler h = due->handler;
    if (h) {
      BOOL level = OSDisableInterrupts();
      h(due, nullptr);
      OSRestoreInterrupts(level);
    }
  }
}

BOOL OSGetResetButtonState(void) { return gResetButton; }

void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu) {
  ++gResetCount;
  if (gResetHandler) {
    gResetHandler(reset, resetCode, forceMenu);
    return;
  }
  fprintf(stderr, "OSResetSystem: the console restarts (reset %d, code %u, menu %d)\n", reset, resetCode,
          forceMenu);
  PLHostExit(0);
}

u8 OSGetLanguage(void) { return gLanguage; }

void PLHostSetResetButton(int down) { gResetButton = down ? 1 : 0; }
void PLHostSetResetHandler(PLResetHandler handler) { gResetHandler = handler; }
u32 PLHostResetCount(void) { return gResetCount; }
void PLHostSetLanguage(u8 language) { gLanguage = language; }

}  // extern "C"
