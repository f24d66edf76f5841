// The platform's mutexes and interrupt masking under several threads: a recursive mutex shared by
// platform threads loses no update, a try-lock never enters a held mutex, interrupt masking excludes
// the interrupt-level callbacks, and the kernel's wrappers take no lock while interrupts are off.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "bKernel/kernel.h"
#include "sdk/os.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 20000;

struct Shared {
  OSMutex mutex;
  long counter = 0;  // guarded by mutex
  long masked = 0;   // guarded by interrupt masking
  std::atomic<bool> inside{false};
  std::atomic<int> overlaps{0};
  std::atomic<int> tryEntered{0};
};

Shared* gShared = nullptr;
OSSemaphore gRelease;  // tells a holding thread to let go

void Enter(Shared& s) {
  if (s.inside.exchange(true)) s.overlaps.fetch_add(1);
}
void Leave(Shared& s) { s.inside.store(false); }

// Each round: the mutex taken through the kernel's wrapper and again recursively, or tried; and an
// update under interrupt masking.
void* Worker(void* arg) {
  Shared& s = *gShared;
  const long id = (long)(intptr_t)arg;
  for (int i = 0; i < kRounds; ++i) {
    if ((i + id) % 5 == 0) {
      if (OSTryLockMutex(&s.mutex)) {
        Enter(s);
        ++s.counter;
        s.tryEntered.fetch_add(1);
        Leave(s);
        OSUnlockMutex(&s.mutex);
      } else {
        bkWaitMutex(&s.mutex);
        Enter(s);
        ++s.counter;
        Leave(s);
        bkReleaseMutex(&s.mutex);
      }
    } else {
      bkWaitMutex(&s.mutex);
      OSLockMutex(&s.mutex);
      Enter(s);
      long v = s.counter;
      s.counter = v + 1;
      Leave(s);
      OSUnlockMutex(&s.mutex);
      bkReleaseMutex(&s.mutex);
    }
    BOOL level = OSDisableInterrupts();
    ++s.masked;
    OSRestoreInterrupts(level);
  }
  return nullptr;
}

// Stands for the interrupt-level callbacks: the platform runs each with interrupts disabled.
void* InterruptSource(void*) {
  Shared& s = *gShared;
  for (int i = 0; i < kRounds; ++i) {
    BOOL level = OSDisableInterrupts();
    const long v = s.masked;
    // Inside a callback the kernel's wrappers take no lock, so they can never block here.
    bkWaitMutex(&s.mutex);
    bkReleaseMutex(&s.mutex);
    s.masked = v + 1;
    OSRestoreInterrupts(level);
  }
  return nullptr;
}

TEST(MutexStress, SeveralThreadsOnOneMutexAndACallbackUnderMaskingLoseNothing) {
  Shared s;
  gShared = &s;
  OSInitMutex(&s.mutex);
  std::vector<OSThread> threads(kThreads + 1);
  for (int i = 0; i < kThreads; ++i)
    ASSERT_TRUE(OSCreateThread(&threads[i], Worker, (void*)(intptr_t)i, nullptr, 0, 16, 0));
  ASSERT_TRUE(OSCreateThread(&threads[kThreads], InterruptSource, nullptr, nullptr, 0, 16, 0));
  for (OSThread& t : threads) OSResumeThread(&t);
  for (OSThread& t : threads) OSJoinThread(&t, nullptr);

  EXPECT_EQ((long)kThreads * kRounds, s.counter);
  EXPECT_EQ((long)(kThreads + 1) * kRounds, s.masked);
  EXPECT_EQ(0, s.overlaps.load());
  EXPECT_GT(s.tryEntered.load(), 0);
  EXPECT_EQ(nullptr, s.mutex.thread);
  EXPECT_EQ(0, s.mutex.count);
  EXPECT_EQ(1, bkDeleteMutex(&s.mutex));
  PLDestroySemaphore(&gRelease);
  gShared = nullptr;
}

void* HoldUntilTold(void* arg) {
  Shared& s = *gShared;
  std::atomic<int>* phase = (std::atomic<int>*)arg;
  OSLockMutex(&s.mutex);
  phase->store(1);
  // Blocked rather than spinning, so that the virtual clock's settle sees this thread waiting.
  OSWaitSemaphore(&gRelease);
  OSUnlockMutex(&s.mutex);
  return nullptr;
}

TEST(MutexStress, HeldMutexRefusesTryLockAndWrapperSkipsItWithInterruptsOff) {
  Shared s;
  gShared = &s;
  OSInitMutex(&s.mutex);
  OSInitSemaphore(&gRelease, 0);
  std::atomic<int> phase{0};
  OSThread holder;
  ASSERT_TRUE(OSCreateThread(&holder, HoldUntilTold, &phase, nullptr, 0, 16, 0));
  OSResumeThread(&holder);
  while (phase.load() != 1) OSYieldThread();

  EXPECT_FALSE(OSTryLockMutex(&s.mutex));
  // An unlock by a thread that does not hold it changes nothing.
  OSUnlockMutex(&s.mutex);
  EXPECT_EQ(&holder, s.mutex.thread);
  EXPECT_EQ(0, bkDeleteMutex(&s.mutex));

  BOOL level = OSDisableInterrupts();
  EXPECT_FALSE(PLInterruptsEnabled());
  EXPECT_EQ(1, bkWaitMutex(&s.mutex));  // returns at once: no lock with interrupts off
  EXPECT_EQ(1, bkReleaseMutex(&s.mutex));
  OSRestoreInterrupts(level);
  EXPECT_TRUE(PLInterruptsEnabled());
  EXPECT_EQ(&holder, s.mutex.thread);

  OSSignalSemaphore(&gRelease);
  OSJoinThread(&holder, nullptr);
  EXPECT_TRUE(OSTryLockMutex(&s.mutex));
  EXPECT_TRUE(OSTryLockMutex(&s.mutex));  // recursive
  EXPECT_EQ(2, s.mutex.count);
  OSUnlockMutex(&s.mutex);
  OSUnlockMutex(&s.mutex);
  EXPECT_EQ(nullptr, s.mutex.thread);
  EXPECT_EQ(1, bkDeleteMutex(&s.mutex));
  PLDestroySemaphore(&gRelease);
  gShared = nullptr;
}

}  // namespace
