// Timers, clock, threads, the scratchpad, caches, kernel modules and the performance monitor.
#include "bKernel/timer.h"

#include "bKernel/heap.h"

// Thin wrappers over the console's time base, calendar clock, threads, semaphores, locked cache
// and data cache, plus a walk over a linked list of kernel modules. Times are raw ticks, and
// bInitTimer has to run before they are converted, because the conversions and bkSleep scale by
// bTimerFrequency, which is zero until then. The module list and the performance monitor keep
// their state in the globals below.
unsigned long long bTimerFrequency = 0;
_TBKernelModuleInfo* kernelModules = nullptr;
int bPerfMonActive = 0;
int bPerfMonRunning = 0;
void* bPerfMonGraphDisplayList = nullptr;
int bPerfMonGraphDisplayListSize = 0;

// The time base advances once per four bus clocks, so this is ticks per second.
void bInitTimer() { bTimerFrequency = OS_BUS_CLOCK / 4; }
void bShutdownTimer() {}

unsigned long long bkTimerRead() { return (unsigned long long)OSGetTime(); }

unsigned long long bkTimerDelta(unsigned long long startValue, unsigned long long endValue) {
  if (endValue >= startValue) return endValue - startValue;
  return (0xFFFFFFFFFFFFFFFFull - startValue) + endValue;
}

float bkTimerToMilliseconds(unsigned long long value) { return (float)value * 1000.0f / (float)bTimerFrequency; }

unsigned long long bkMillisecondsToTimer(float value) {
  return (unsigned long long)(value * (float)bTimerFrequency * 0.001f);
}

float bkTimerToFPS(unsigned long long timerValue) {
  if (timerValue == 0) return 0.0f;
  // The integer division counts hundredths of a frame: a delta of a sixtieth of a second gives
  // 6000, returned as 60.0.
  return (float)(bTimerFrequency * 100 / timerValue) * 0.01f;
}

int bkStopStopwatchEnd(_TBStopwatch* stop) {
  stop->accum += bkTimerDelta(stop->start, bkTimerRead());
  stop->count += 1;
  // value changes only once maxCount laps are in: with maxCount 4, laps of 10, 20, 30 and 40 ticks
  // store 25, and that fourth call returns 1.
  if (stop->count == stop->maxCount) {
    stop->value = stop->accum / (unsigned long long)stop->count;
    stop->count = 0;
    stop->accum = 0;
    return 1;
  }
  return 0;
}

void bkSleep(int miliseconds, int yield) {
  unsigned long long start = bkTimerRead();
  unsigned long long wait = (unsigned long long)(long long)miliseconds * bTimerFrequency / 1000;
  for (;;) {
    // Yielding comes before the time check, so even a zero wait gives other threads one turn.
    if (yield) OSYieldThread();
    if (bkTimerDelta(start, bkTimerRead()) >= wait) break;
  }
}

int bkReadClock(_TBClock* clock) {
  OSCalendarTime ct;
  OSTicksToCalendarTime(OSGetTime(), &ct);
  clock->second = (unsigned char)ct.sec;
  clock->minute = (unsigned char)ct.min;
  clock->hour = (unsigned char)ct.hour;
  clock->day = (unsigned char)ct.mday;
  // The calendar month counts from 0; the year keeps two digits, so 2009 becomes 9.
  clock->month = (unsigned char)(ct.mon + 1);
  clock->year = (unsigned char)(ct.year % 100);
  return 1;
}

OSThread* bkCreateThread(OSThread* thread, void* (*func)(void*), void* params, int, int priority, void* stack,
                         int stackSize, const char*) {
  // Stacks grow downwards, so the call takes the end of the buffer. The new thread starts
  // suspended and runs only after the resume.
  if (!OSCreateThread(thread, func, params, (u8*)stack + stackSize, (u32)stackSize, priority, 1)) return nullptr;
  OSResumeThread(thread);
  return thread;
}

int bkSemaphoreCreate(OSSemaphore* sema, const char*) {
  // Starting at zero makes a wait block until someone signals.
  OSInitSemaphore(sema, 0);
  return 1;
}
int bkSemaphoreWait(OSSemaphore* sema) {
  OSWaitSemaphore(sema);
  return 1;
}
int bkSemaphoreSignal(OSSemaphore* sema) {
  OSSignalSemaphore(sema);
  return 1;
}
int bkSemaphoreDelete(OSSemaphore* sema) {
  PLDestroySemaphore(sema);
  return 1;
}

void bkSRAMReadToMemory(void* memAddr, void* scrAddr, unsigned int size) { LCStoreData(memAddr, scrAddr, size); }
void bkSRAMWait() { LCQueueWait(0); }
void bkSRAMReadToCachedMemory(void* memAddr, void* scrAddr, unsigned int size) {
  // Drops cached lines first, so later reads fetch what the transfer wrote; bkSRAMWait tells when
  // the queue has drained.
  bkInvalidateDataCacheRange(memAddr, size);
  bkSRAMReadToMemory(memAddr, scrAddr, size);
}
void bkInvalidateDataCacheRange(void* memAddr, unsigned int sizeInBytes) { DCInvalidateRange(memAddr, sizeInBytes); }
void bkFlushDataCacheRange(void* memAddr, unsigned int sizeInBytes) { DCFlushRange(memAddr, sizeInBytes); }

void bUpdateModules(int modules) {
  for (_TBKernelModuleInfo* m = kernelModules; m; m = m->next)
    if (m->moduleType & modules) m->updateFunc();
}

void bShutdownModules() {
  while (kernelModules) {
    // Read next before the free, as it lives in the freed block.
    _TBKernelModuleInfo* next = kernelModules->next;
    bkHeapFree(kernelModules);
    kernelModules = next;
  }
}

// The performance monitor never runs in this system (bPerfMonActive stays 0); the hooks keep
// their place in the frame so that switching it on needs no other change.
void bPerfMonPrepare() {
  if (bPerfMonActive && !bPerfMonRunning) bPerfMonRunning = 1;
}
void bPerfMonFinish() {
  if (bPerfMonRunning) bPerfMonRunning = 0;
}
void bPerfMonDraw() {}
void bkPerfMonShutdown() {
  bPerfMonFinish();
  if (bPerfMonGraphDisplayList) {
    bkHeapFree(bPerfMonGraphDisplayList);
    bPerfMonGraphDisplayList = nullptr;
  }
  bPerfMonActive = 0;
}
