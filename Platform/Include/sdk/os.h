// OS library of the console: threads, mutexes, semaphores, message queues, alarms, the arena and
// its heaps, interrupts, the time base, the calendar, caches, reset, fonts and fatal errors.
#pragma once
#include <sys/single_threaded.h>

#include "sdk/types.h"
#include "sdk/osfont.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Time base: 40,500,000 ticks per second (the 162 MHz bus clock divided by 4) ---------------
typedef s64 OSTime;
typedef u32 OSTick;
extern u32 OSBusClockSpeed;
#define OS_BUS_CLOCK (OSBusClockSpeed)
#define OS_TIMER_CLOCK (OS_BUS_CLOCK / 4)
#define OSSecondsToTicks(sec) ((OSTime)(sec) * (OS_TIMER_CLOCK))
#define OSMillisecondsToTicks(msec) ((OSTime)(msec) * (OS_TIMER_CLOCK / 1000))
#define OSTicksToMilliseconds(ticks) ((ticks) / (OS_TIMER_CLOCK / 1000))

OSTime OSGetTime(void);
OSTick OSGetTick(void);

typedef struct OSCalendarTime {
  int sec;   // 0-59
  int min;   // 0-59
  int hour;  // 0-23
  int mday;  // 1-31
  int mon;   // 0-11
  int year;  // full year
  int wday;  // 0-6
  int yday;  // 0-365
  int msec;
  int usec;
} OSCalendarTime;
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td);

// --- Start, report, panic ------------------------------------------------------------------------
void OSInit(void);
void OSReport(const char* msg, ...) __attribute__((format(printf, 1, 2)));
void OSPanic(const char* file, int line, const char* msg, ...) __attribute__((noreturn));
typedef struct GXColor_OS { u8 r, g, b, a; } OSFatalColor;
void OSFatal(OSFatalColor fg, OSFatalColor bg, const char* msg) __attribute__((noreturn));

// --- Arena and the OS heap -------------------------------------------------------------------------
void* OSGetArenaLo(void);
void* OSGetArenaHi(void);
void OSSetArenaLo(void* addr);
void OSSetArenaHi(void* addr);
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
typedef int OSHeapHandle;
OSHeapHandle OSCreateHeap(void* start, void* end);
void OSDestroyHeap(OSHeapHandle heap);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
long OSCheckHeap(OSHeapHandle heap);  // free bytes, -1 for a bad heap

// --- Interrupts ----------------------------------------------------------------------------------
BOOL OSDisableInterrupts(void);
BOOL OSEnableInterrupts(void);
BOOL OSRestoreInterrupts(BOOL level);
// Host: whether interrupts are enabled on the calling thread, read without changing anything.
extern __thread int plInterruptsOff;  // the calling thread's mask; the platform's own
static inline BOOL PLInterruptsEnabled(void) { return !plInterruptsOff; }

// --- Threads -----------------------------------------------------------------------------------------
#define OS_THREAD_ATTR_DETACH 0x0001u
#define OS_PRIORITY_MIN 0
#define OS_PRIORITY_MAX 31
struct PLThread;
typedef struct OSThread {
  struct PLThread* host;  // the host thread behind it; a handle, not a console address
  void* (*func)(void*);
  void* param;
  s32 priority;
  u16 attr;
  u16 state;
  void* val;
} OSThread;
BOOL OSCreateThread(OSThread* thread, void* (*func)(void*), void* param, void* stackBase, u32 stackSize,
                    s32 priority, u16 attr);
s32 OSResumeThread(OSThread* thread);
s32 OSSuspendThread(OSThread* thread);
void OSCancelThread(OSThread* thread);
BOOL OSJoinThread(OSThread* thread, void** val);
void OSExitThread(void* val) __attribute__((noreturn));
void OSYieldThread(void);
OSThread* OSGetCurrentThread(void);
BOOL OSIsThreadTerminated(OSThread* thread);
void OSDetachThread(OSThread* thread);
s32 OSGetThreadPriority(OSThread* thread);
BOOL OSSetThreadPriority(OSThread* thread, s32 priority);

// --- Mutexes (recursive: the owner may lock again) -----------------------------------------------
struct PLMutex;
typedef struct OSMutex {
  struct PLMutex* host;  // non-NULL once initialised
  OSThread* thread;      // owner, NULL when free; written by the owner only
  s32 count;             // lock depth of the owner
  u32 state;             // the lock word: 0 free, 1 held, 2 held and threads may be waiting
} OSMutex;
void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
// Host: the calling thread's record, NULL until its first call that needs it; the platform's own.
extern __thread OSThread* plCurrentThread;
// Host: OSLockMutex and OSUnlockMutex with their uncontended paths written in place, for callers that
// take a lock on every call (the engine heap, the kernel's wrappers). Taking a free mutex is one
// compare-and-swap (a plain read and write while the process has one thread, as OSLockMutex does);
// releasing the outermost lock is one exchange (one store while the process has one thread), with a
// wake only when a thread sleeps on it. Anything else (a lock held already, by this thread or
// another; a thread that has not made an OS call yet) goes to the functions.
static inline void PLLockMutexInline(OSMutex* mutex) {
  OSThread* self = plCurrentThread;
  if (self) {
    u32 expected = 0;
    int taken;
    if (__libc_single_threaded) {
      taken = __atomic_load_n(&mutex->state, __ATOMIC_RELAXED) == 0;
      if (taken) __atomic_store_n(&mutex->state, 1u, __ATOMIC_RELAXED);
    } else {
      taken = __atomic_compare_exchange_n(&mutex->state, &expected, 1u, 0, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
    }
    if (taken) {
      // A free lock word means no owner, so this is never a recursive lock.
      __atomic_store_n(&mutex->thread, self, __ATOMIC_RELAXED);
      mutex->count = 1;
      return;
    }
  }
  OSLockMutex(mutex);
}
// Host: wakes one thread sleeping on the mutex's lock word, for a release that found it marked.
void PLWakeMutex(OSMutex* mutex);
static inline void PLUnlockMutexInline(OSMutex* mutex) {
  OSThread* self = plCurrentThread;
  if (self && __atomic_load_n(&mutex->thread, __ATOMIC_RELAXED) == self && mutex->count == 1) {
    mutex->count = 0;
    __atomic_store_n(&mutex->thread, (OSThread*)0, __ATOMIC_RELAXED);
    if (__libc_single_threaded)
      __atomic_store_n(&mutex->state, 0u, __ATOMIC_RELEASE);  // nobody else can be waiting
    else if (__atomic_exchange_n(&mutex->state, 0u, __ATOMIC_RELEASE) == 2)
      PLWakeMutex(mutex);
    return;
  }
  OSUnlockMutex(mutex);
}
BOOL OSTryLockMutex(OSMutex* mutex);
// Releases what OSInitMutex took on the host (the console needs no such call).
void PLDestroyMutex(OSMutex* mutex);

// --- Semaphores ----------------------------------------------------------------------------------
struct PLSemaphore;
typedef struct OSSemaphore {
  struct PLSemaphore* host;
  s32 count;
} OSSemaphore;
void OSInitSemaphore(OSSemaphore* sem, s32 count);
s32 OSWaitSemaphore(OSSemaphore* sem);
s32 OSTryWaitSemaphore(OSSemaphore* sem);
s32 OSSignalSemaphore(OSSemaphore* sem);
s32 OSGetSemaphoreCount(OSSemaphore* sem);
// Releases what OSInitSemaphore took on the host (the console needs no such call).
void PLDestroySemaphore(OSSemaphore* sem);

// --- Message queues ------------------------------------------------------------------------------
typedef void* OSMessage;
#define OS_MESSAGE_NOBLOCK 0
#define OS_MESSAGE_BLOCK 1
struct PLQueue;
typedef struct OSMessageQueue {
  struct PLQueue* host;
  OSMessage* msgArray;
  s32 msgCount;
  s32 firstIndex;
  s32 usedCount;
} OSMessageQueue;
void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount);
BOOL OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags);
BOOL OSJamMessage(OSMessageQueue* mq, OSMessage msg, s32 flags);
BOOL OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags);

// --- Alarms ----------------------------------------------------------------------------------------
struct OSAlarm;
typedef void (*OSAlarmHandler)(struct OSAlarm* alarm, void* context);
typedef struct OSAlarm {
  OSAlarmHandler handler;
  OSTime fire;
  OSTime period;
  struct OSAlarm* next;
  void* context;
  u32 tag;
} OSAlarm;
void OSCreateAlarm(OSAlarm* alarm);
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm* alarm);

// --- Caches and the locked cache (a scratch block at a fixed 32-bit address) ----------------------
void DCInvalidateRange(void* addr, u32 nBytes);
void DCFlushRange(void* addr, u32 nBytes);
void DCStoreRange(void* addr, u32 nBytes);
void DCFlushRangeNoSync(void* addr, u32 nBytes);
void ICInvalidateRange(void* addr, u32 nBytes);
void LCEnable(void);
void LCDisable(void);
void* LCGetBase(void);
u32 LCStoreData(void* destAddr, void* srcAddr, u32 nBytes);
u32 LCLoadData(void* destAddr, void* srcAddr, u32 nBytes);
void LCQueueWait(u32 len);
#define LC_BASE_SIZE (16 * 1024)

// --- Reset, language ---------------------------------------------------------------------------------
BOOL OSGetResetButtonState(void);
void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);
u8 OSGetLanguage(void);
#define OS_LANG_ENGLISH 0
#define OS_LANG_GERMAN 1
#define OS_LANG_FRENCH 2
#define OS_LANG_SPANISH 3
#define OS_LANG_ITALIAN 4
#define OS_LANG_DUTCH 5

// The sound mode kept in the console's settings: mono or stereo.
#define OS_SOUND_MODE_MONO 0u
#define OS_SOUND_MODE_STEREO 1u
u32 OSGetSoundMode(void);
void OSSetSoundMode(u32 mode);

#ifdef __cplusplus
}
#endif
