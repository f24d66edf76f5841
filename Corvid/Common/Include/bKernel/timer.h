// Timers, clock, threads and kernel modules: the 64-bit time base with conversions, averaging
// stopwatches, a busy-wait sleep, the calendar, thin thread and semaphore wrappers, the scratchpad,
// data-cache maintenance, the kernel's update modules and the performance-monitor hooks.
#pragma once
#include "sdk/os.h"

extern unsigned long long bTimerFrequency;

struct _TBStopwatch {
  unsigned long long value;  // mean of the last batch, in ticks
  unsigned long long accum;
  unsigned long long start;
  int count;
  int maxCount;
};

struct _TBClock {
  unsigned char second, minute, hour, day, month, year;
};

struct _TBKernelModuleInfo {
  int moduleType;
  void (*updateFunc)();
  _TBKernelModuleInfo* next;
};

extern _TBKernelModuleInfo* kernelModules;
extern int bPerfMonActive;
extern int bPerfMonRunning;
extern void* bPerfMonGraphDisplayList;
extern int bPerfMonGraphDisplayListSize;

void bInitTimer();
void bShutdownTimer();
/// The current time base.
unsigned long long bkTimerRead();
/// Ticks from start to end, across a wrap of the counter.
unsigned long long bkTimerDelta(unsigned long long startValue, unsigned long long endValue);
float bkTimerToMilliseconds(unsigned long long value);
unsigned long long bkMillisecondsToTimer(float value);
/// The frame rate a frame of timerValue ticks gives, rounded down to two decimals; 0 for 0.
float bkTimerToFPS(unsigned long long timerValue);
/// Ends one measurement; 1 when it completed a batch and value was updated.
int bkStopStopwatchEnd(_TBStopwatch* stop);
/// Waits at least the given time, spinning on the time base (yielding when asked).
void bkSleep(int miliseconds, int yield);
/// The current local date and time; always 1.
int bkReadClock(_TBClock* clock);

OSThread* bkCreateThread(OSThread* thread, void* (*func)(void*), void* params, int paramsSize, int priority,
                         void* stack, int stackSize, const char* name);
int bkSemaphoreCreate(OSSemaphore* sema, const char* name);
int bkSemaphoreWait(OSSemaphore* sema);
int bkSemaphoreSignal(OSSemaphore* sema);
int bkSemaphoreDelete(OSSemaphore* sema);

void bkSRAMReadToMemory(void* memAddr, void* scrAddr, unsigned int size);
void bkSRAMWait();
void bkSRAMReadToCachedMemory(void* memAddr, void* scrAddr, unsigned int size);
void bkInvalidateDataCacheRange(void* memAddr, unsigned int sizeInBytes);
void bkFlushDataCacheRange(void* memAddr, unsigned int sizeInBytes);

void bUpdateModules(int modules);
void bShutdownModules();

void bPerfMonPrepare();
void bPerfMonFinish();
void bPerfMonDraw();
void bkPerfMonShutdown();
