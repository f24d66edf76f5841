// Threads, mutexes, semaphores, message queues, alarms and interrupt masking on host threads.
// Interrupt masking is one recursive lock: the emulated interrupt-level callbacks (retrace, audio
// DMA, card and disc completion) run holding it, so code that disables interrupts excludes them.
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/single_threaded.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/plhost.h"
#include "ossettle.h"
#include "sdk/dvd.h"
#include "sdk/os.h"

__thread int plInterruptsOff = 0;
__thread OSThread* plCurrentThread = nullptr;

struct PLThread {
  pthread_t handle{};
  std::mutex lock;
  std::condition_variable cv;
  bool started = false;
  bool finished = false;
  bool cancel = false;
  bool joined = false;
  bool detached = false;
  int suspendCount = 0;
  plsettle::Waiter* waiter = nullptr;  // where the thread waits, for the virtual clock's settle
  ~PLThread() { plsettle::Destroy(waiter); }
};

// A mutex is its lock word (a futex) and owner in OSMutex itself; the host record only marks it as
// initialised.
struct PLMutex {};

struct PLSemaphore {
  std::mutex lock;
  std::condition_variable cv;
};

struct PLQueue {
  std::mutex lock;
  std::condition_variable cv;
};

namespace {

std::mutex& InterruptLock() {
  static std::mutex* m = new std::mutex();
  return *m;
}
// plInterruptsOff (above): whether interrupts are disabled on this thread; while they are, the thread
// holds the interrupt lock.
// A host thread that the OS did not create (the program's first thread, a test's thread) gets a
// thread record of its own the first time it asks.
thread_local OSThread tHostThread;

// The host record of each thread record: a record made again (a module restarted) hands its old host
// record back here, which frees it once its thread has ended. Records whose thread still runs stay
// listed, so nothing is lost track of.
struct ThreadHosts {
  std::mutex lock;
  std::unordered_map<OSThread*, PLThread*> byRecord;
  std::vector<PLThread*> running;
};

ThreadHosts& Hosts() {
  static ThreadHosts* h = new ThreadHosts();
  return *h;
}

void ReleaseHost(PLThread* host) {
  bool finished;
  {
    std::lock_guard<std::mutex> g(host->lock);
    finished = host->finished;
  }
  if (!finished) {
    Hosts().running.push_back(host);
    return;
  }
  if (!host->joined && !host->detached) pthread_join(host->handle, nullptr);
  delete host;
}

void AdoptHost(OSThread* thread, PLThread* host) {
  ThreadHosts& h = Hosts();
  std::lock_guard<std::mutex> g(h.lock);
  auto it = h.byRecord.find(thread);
  if (it != h.byRecord.end() && it->second != host) ReleaseHost(it->second);
  h.byRecord[thread] = host;
}

OSThread* Current() {
  if (!plCurrentThread) plCurrentThread = &tHostThread;
  return plCurrentThread;
}

void* ThreadEntry(void* arg) {
  OSThread* t = (OSThread*)arg;
  plCurrentThread = t;
  plsettle::Adopt(t->host->waiter);
  {
    std::unique_lock<std::mutex> g(t->host->lock);
    t->host->cv.wait(g, [&] { return t->host->started || t->host->cancel; });
    if (t->host->cancel) {
      // Cancelled before it ever ran.
      plsettle::Retire();
      t->host->finished = true;
      t->host->cv.notify_all();
      return nullptr;
    }
  }
  plsettle::DelayStep();
  void* val = t->func(t->param);
  t->val = val;
  plsettle::Retire();
  {
    // Notified under the lock: once a finished thread lets go of it, it never touches its host
    // record again, so the record can be freed.
    std::lock_guard<std::mutex> g(t->host->lock);
    t->host->finished = true;
    t->host->cv.notify_all();
  }
  return val;
}

}  // namespace

extern "C" {

BOOL OSDisableInterrupts(void) {
  BOOL wasEnabled = !plInterruptsOff;
  if (!plInterruptsOff) {
    InterruptLock().lock();
    plInterruptsOff = true;
  }
  return wasEnabled;
}

BOOL OSEnableInterrupts(void) {
  BOOL wasEnabled = !plInterruptsOff;
  if (plInterruptsOff) {
    plInterruptsOff = false;
    InterruptLock().unlock();
  }
  return wasEnabled;
}

BOOL OSRestoreInterrupts(BOOL level) {
  return level ? OSEnableInterrupts() : OSDisableInterrupts();
}

// --- threads -------------------------------------------------------------------------------------------

BOOL OSCreateThread(OSThread* thread, void* (*func)(void*), void* param, void* stackBase, u32 stackSize,
                    s32 priority, u16 attr) {
  (void)stackBase;
  (void)stackSize;
  if (priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return FALSE;
  thread->host = new PLThread();
  thread->func = func;
  thread->param = param;
  thread->priority = priority;
  thread->attr = attr;
  thread->state = 1;
  thread->val = nullptr;
  // Listed before the host thread exists: a thread started at once must count from the start.
  thread->host->waiter = plsettle::Create(thread);
  pthread_attr_t pa;
  pthread_attr_init(&pa);
  // The console's stacks are small; the host's threads get room for host libraries too.
  pthread_attr_setstacksize(&pa, 1u << 20);
  int rc = pthread_create(&thread->host->handle, &pa, ThreadEntry, thread);
  pthread_attr_destroy(&pa);
  if (rc != 0) {
    delete thread->host;
    thread->host = nullptr;
    return FALSE;
  }
  if (attr & OS_THREAD_ATTR_DETACH) {
    pthread_detach(thread->host->handle);
    thread->host->detached = true;
  }
  AdoptHost(thread, thread->host);
  return TRUE;
}

// A thread starts suspended; OSResumeThread starts it, or counts down a suspension. A host thread can
// only be held where it suspends itself, which is how the system uses suspension.
s32 OSResumeThread(OSThread* thread) {
  if (!thread || !thread->host) return 0;
  s32 previous;
  bool woke = false;
  {
    std::lock_guard<std::mutex> g(thread->host->lock);
    if (!thread->host->started) {
      thread->host->started = true;
      previous = 1;
    } else {
      previous = thread->host->suspendCount;
      if (thread->host->suspendCount > 0) --thread->host->suspendCount;
    }
    if (thread->host->suspendCount == 0) woke = plsettle::Wake(plsettle::kSuspended, thread);
  }
  thread->host->cv.notify_all();
  plsettle::AfterWake(woke, plInterruptsOff);
  return previous;
}

s32 OSSuspendThread(OSThread* thread) {
  if (!thread || !thread->host) return 0;
  std::unique_lock<std::mutex> g(thread->host->lock);
  s32 previous = thread->host->suspendCount++;
  if (thread == Current()) {
    plsettle::Block(plsettle::kSuspended, thread);
    thread->host->cv.wait(g, [&] { return thread->host->suspendCount == 0 || thread->host->cancel; });
    plsettle::Unblock();
    if (thread->host->cancel) {
      plsettle::Retire();
      thread->host->finished = true;
      thread->host->cv.notify_all();
      g.unlock();
      pthread_exit(nullptr);
    }
  }
  return previous;
}

void OSCancelThread(OSThread* thread) {
  if (!thread || !thread->host) return;
  {
    std::lock_guard<std::mutex> g(thread->host->lock);
    thread->host->cancel = true;
  }
  // Wherever it waits, a cancelled thread goes on to end.
  plsettle::WakeWaiter(thread->host->waiter);
  thread->host->cv.notify_all();
}

BOOL OSJoinThread(OSThread* thread, void** val) {
  if (!thread || !thread->host || (thread->attr & OS_THREAD_ATTR_DETACH)) return FALSE;
  if (!thread->host->joined) {
    pthread_join(thread->host->handle, nullptr);
    thread->host->joined = true;
  }
  if (val) *val = thread->val;
  return TRUE;
}

void OSExitThread(void* val) {
  OSThread* t = Current();
  t->val = val;
  plsettle::Retire();
  if (t->host) {
    std::lock_guard<std::mutex> g(t->host->lock);
    t->host->finished = true;
    t->host->cv.notify_all();
  }
  pthread_exit(val);
}

// On the virtual clock the disc drive and the other threads take no time: a yield first lets every
// thread the engine waits on do what it can (see ossettle.h). A loop that yields until something
// another thread does has happened then turns the same number of times however fast or loaded the
// host is; it would otherwise spin, moving the clock 0.1 ms a turn, for as long as that thread waits
// for a CPU. Not with interrupts disabled, as the drive's completion callbacks need them.
void OSYieldThread(void) {
  if (PLClockIsVirtual()) {
    plsettle::Settle(plInterruptsOff);
    PLClockAdvance(OS_TIMER_CLOCK / 10000);  // 0.1 ms
  }
  sched_yield();
}

void PLSettleThreads(void) { plsettle::Settle(plInterruptsOff); }

OSThread* OSGetCurrentThread(void) { return Current(); }

BOOL OSIsThreadTerminated(OSThread* thread) {
  if (!thread || !thread->host) return TRUE;
  std::lock_guard<std::mutex> g(thread->host->lock);
  return thread->host->finished;
}

void OSDetachThread(OSThread* thread) {
  if (!thread || !thread->host || (thread->attr & OS_THREAD_ATTR_DETACH)) return;
  thread->attr |= OS_THREAD_ATTR_DETACH;
  if (!thread->host->joined) pthread_detach(thread->host->handle);
  thread->host->detached = true;
}

s32 OSGetThreadPriority(OSThread* thread) { return thread ? thread->priority : 0; }
BOOL OSSetThreadPriority(OSThread* thread, s32 priority) {
  if (!thread || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return FALSE;
  thread->priority = priority;
  return TRUE;
}

// --- mutexes ---------------------------------------------------------------------------------------------

// The uncontended path is one compare-and-swap to lock and one store to unlock. While the process has
// a single thread the compare-and-swap is a plain read and write, as the host's allocator does for
// its own locks: the C library clears __libc_single_threaded inside pthread_create, before the new
// thread runs, so no other thread can come between that read and write; a mutex held at that moment
// stays held in the lock word as any other. A thread that finds the mutex held spins briefly, then
// marks the word "waiting" (2) and sleeps on it; the unlock exchanges the word for 0 and wakes one
// sleeper when it saw the mark, so no mark set before the release is missed.

namespace {

PLMutex gMutexInitialised;

inline u32 MutexCas(OSMutex* m, u32 expected, u32 desired) {
  __atomic_compare_exchange_n(&m->state, &expected, desired, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
  return expected;
}

void MutexSleep(OSMutex* m) { syscall(SYS_futex, &m->state, FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0); }

__attribute__((noinline, cold)) void MutexWake(OSMutex* m) {
  syscall(SYS_futex, &m->state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

__attribute__((noinline, cold)) void MutexLockContended(OSMutex* m) {
  for (int i = 0; i < 200; ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (__atomic_load_n(&m->state, __ATOMIC_RELAXED) == 0 && MutexCas(m, 0, 1) == 0) return;
  }
  while (__atomic_exchange_n(&m->state, 2u, __ATOMIC_ACQUIRE) != 0) MutexSleep(m);
}

}  // namespace

void OSInitMutex(OSMutex* mutex) {
  mutex->host = &gMutexInitialised;
  mutex->thread = nullptr;
  mutex->count = 0;
  mutex->state = 0;
}

void PLDestroyMutex(OSMutex* mutex) { mutex->host = nullptr; }

void OSLockMutex(OSMutex* mutex) {
  OSThread* self = Current();
  // Only this thread can have stored itself as the owner.
  if (__atomic_load_n(&mutex->thread, __ATOMIC_RELAXED) == self) {
    ++mutex->count;
    return;
  }
  if (__libc_single_threaded && __atomic_load_n(&mutex->state, __ATOMIC_RELAXED) == 0)
    __atomic_store_n(&mutex->state, 1u, __ATOMIC_RELAXED);
  else if (MutexCas(mutex, 0, 1) != 0)
    MutexLockContended(mutex);
  __atomic_store_n(&mutex->thread, self, __ATOMIC_RELAXED);
  mutex->count = 1;
}

void OSUnlockMutex(OSMutex* mutex) {
  OSThread* self = Current();
  if (__atomic_load_n(&mutex->thread, __ATOMIC_RELAXED) != self) return;
  if (--mutex->count != 0) return;
  __atomic_store_n(&mutex->thread, (OSThread*)nullptr, __ATOMIC_RELAXED);
  if (__libc_single_threaded) {
    __atomic_store_n(&mutex->state, 0u, __ATOMIC_RELEASE);  // nobody else can be waiting
    return;
  }
  if (__atomic_exchange_n(&mutex->state, 0u, __ATOMIC_RELEASE) == 2) MutexWake(mutex);
}

void PLWakeMutex(OSMutex* mutex) { MutexWake(mutex); }

BOOL OSTryLockMutex(OSMutex* mutex) {
  OSThread* self = Current();
  if (__atomic_load_n(&mutex->thread, __ATOMIC_RELAXED) == self) {
    ++mutex->count;
    return TRUE;
  }
  if (MutexCas(mutex, 0, 1) != 0) return FALSE;
  __atomic_store_n(&mutex->thread, self, __ATOMIC_RELAXED);
  mutex->count = 1;
  return TRUE;
}

// --- semaphores ----------------------------------------------------------------------------------------

void OSInitSemaphore(OSSemaphore* sem, s32 count) {
  sem->host = new PLSemaphore();
  sem->count = count;
}

s32 OSWaitSemaphore(OSSemaphore* sem) {
  s32 previous;
  {
    std::unique_lock<std::mutex> g(sem->host->lock);
    while (sem->count <= 0) {
      plsettle::Block(plsettle::kSemaphore, sem);
      sem->host->cv.wait(g);
    }
    plsettle::Unblock();
    previous = sem->count--;
  }
  plsettle::DelayStep();
  return previous;
}

s32 OSTryWaitSemaphore(OSSemaphore* sem) {
  std::lock_guard<std::mutex> g(sem->host->lock);
  s32 c = sem->count;
  if (c > 0) --sem->count;
  return c;
}

s32 OSSignalSemaphore(OSSemaphore* sem) {
  s32 c;
  bool woke;
  {
    std::lock_guard<std::mutex> g(sem->host->lock);
    c = sem->count++;
    woke = plsettle::Wake(plsettle::kSemaphore, sem);
  }
  // Every waiter was marked as going on, so every one wakes to look; those that find no count wait
  // again.
  sem->host->cv.notify_all();
  plsettle::AfterWake(woke, plInterruptsOff);
  return c;
}

void PLDestroySemaphore(OSSemaphore* sem) {
  delete sem->host;
  sem->host = nullptr;
}

s32 OSGetSemaphoreCount(OSSemaphore* sem) {
  std::lock_guard<std::mutex> g(sem->host->lock);
  return sem->count;
}

// --- message queues ------------------------------------------------------------------------------------

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount) {
  // The console's queues are never destroyed, only set up again: a queue record set up again keeps
  // its host record.
  static std::mutex* lock = new std::mutex();
  static auto* hosts = new std::unordered_map<OSMessageQueue*, PLQueue*>();
  {
    std::lock_guard<std::mutex> g(*lock);
    PLQueue*& host = (*hosts)[mq];
    if (!host) host = new PLQueue();
    mq->host = host;
  }
  mq->msgArray = msgArray;
  mq->msgCount = msgCount;
  mq->firstIndex = 0;
  mq->usedCount = 0;
}

static bool CancelRequested() {
  OSThread* t = Current();
  if (!t->host) return false;
  std::lock_guard<std::mutex> g(t->host->lock);
  return t->host->cancel;
}

static bool WaitQueue(OSMessageQueue* mq, std::unique_lock<std::mutex>& g, bool forSend) {
  // A cancelled thread blocked on a queue ends there, as it does on the console.
  while (forSend ? mq->usedCount >= mq->msgCount : mq->usedCount == 0) {
    if (CancelRequested()) {
      plsettle::Unblock();
      return false;
    }
    plsettle::Block(forSend ? plsettle::kSend : plsettle::kReceive, mq);
    mq->host->cv.wait_for(g, std::chrono::milliseconds(5));
  }
  plsettle::Unblock();
  return true;
}

static void ExitIfCancelled() {
  if (CancelRequested()) OSExitThread(nullptr);
}

// Puts a message at the back of the queue, or at its front when `jam` is set.
static BOOL PutMessage(OSMessageQueue* mq, OSMessage msg, s32 flags, bool jam) {
  bool woke;
  {
    std::unique_lock<std::mutex> g(mq->host->lock);
    if (mq->usedCount >= mq->msgCount) {
      if (!(flags & OS_MESSAGE_BLOCK)) return FALSE;
      if (!WaitQueue(mq, g, true)) {
        g.unlock();
        ExitIfCancelled();
        return FALSE;
      }
    }
    if (jam) {
      mq->firstIndex = (mq->firstIndex + mq->msgCount - 1) % mq->msgCount;
      mq->msgArray[mq->firstIndex] = msg;
    } else {
      mq->msgArray[(mq->firstIndex + mq->usedCount) % mq->msgCount] = msg;
    }
    ++mq->usedCount;
    woke = plsettle::Wake(plsettle::kReceive, mq);
  }
  mq->host->cv.notify_all();
  plsettle::AfterWake(woke, plInterruptsOff);
  if (flags & OS_MESSAGE_BLOCK) plsettle::DelayStep();
  return TRUE;
}

BOOL OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags) { return PutMessage(mq, msg, flags, false); }

BOOL OSJamMessage(OSMessageQueue* mq, OSMessage msg, s32 flags) { return PutMessage(mq, msg, flags, true); }

BOOL OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags) {
  bool woke;
  {
    std::unique_lock<std::mutex> g(mq->host->lock);
    if (mq->usedCount == 0) {
      if (!(flags & OS_MESSAGE_BLOCK)) return FALSE;
      if (!WaitQueue(mq, g, false)) {
        g.unlock();
        ExitIfCancelled();
        return FALSE;
      }
    }
    if (msg) *msg = mq->msgArray[mq->firstIndex];
    mq->firstIndex = (mq->firstIndex + 1) % mq->msgCount;
    --mq->usedCount;
    woke = plsettle::Wake(plsettle::kSend, mq);
  }
  mq->host->cv.notify_all();
  plsettle::AfterWake(woke, plInterruptsOff);
  if (flags & OS_MESSAGE_BLOCK) plsettle::DelayStep();
  return TRUE;
}

}  // extern "C"
