// Settling the platform's threads on the virtual clock (inside the platform layer only).
//
// Headless, the clock may move on only once every thread that the engine waits on has done all it can:
// each thread the OS created, and the disc reader. A thread says where it blocks (a semaphore, a
// queue, a suspension, the drive) while it holds that object's lock; whoever makes the wait end clears
// the marks of the threads waiting there, under the same lock. A thread with no mark is running.
// A look at every mark, taken under the registry's lock, is then one consistent picture: nothing can
// wake a thread while it is taken.
//
// The settles come at each retrace wait and each yield, and whenever the program's own thread wakes one
// of those threads: the woken thread runs as far as it can before the waker goes on, so the two never
// run side by side and what the program sees next is the same on every run.
#pragma once
#include "sdk/os.h"

namespace plsettle {

enum Kind {
  kRunning = 0,
  kSemaphore,  // waits for a semaphore count
  kReceive,    // waits for a message in a queue
  kSend,       // waits for room in a queue
  kSuspended,  // suspended, or created and not yet started; the object is its thread record
  kDisc,       // waits for a disc command of its own to end
  kYield,      // settling the others itself (a yield)
};

struct Waiter;

/// A record for a thread the OS creates, listed from creation on, as not yet started.
Waiter* Create(OSThread* thread);
/// Takes a record off the list and frees it (its host thread has ended, or never began).
void Destroy(Waiter* waiter);
/// The calling thread is `waiter`'s thread (set once it runs).
void Adopt(Waiter* waiter);
/// Takes the calling thread's record off the list (its thread is about to end).
void Retire();
/// `waiter`'s thread goes on wherever it waits (it was cancelled).
void WakeWaiter(Waiter* waiter);
/// The calling thread blocks on `object` (the caller holds the object's lock).
void Block(Kind kind, const void* object);
/// The calling thread runs again.
void Unblock();
/// Whatever waits on `object` for `kind` may go on: called under the object's lock, after the change.
/// True when a thread was waiting there.
bool Wake(Kind kind, const void* object);
/// After a wake, with the object's lock let go: when the host's own thread (the program's main thread)
/// woke a thread, it lets that thread do what it can before it goes on, as though the woken thread ran
/// first. The woken thread then never runs beside the code that woke it, so what that code sees next
/// does not depend on the host's scheduling.
void AfterWake(bool woke, bool interruptsOff);
/// The calling thread is one of the platform's own (the disc reader): it never settles.
void MarkPlatformThread();
/// Something changed that may let a thread go on (a disc command queued, a thread cancelled).
void Activity();
/// Waits until every listed thread and the disc reader have done what they can. Headless only; a no-op
/// with interrupts disabled (the drive's callbacks need them).
void Settle(bool interruptsOff);
/// The test-only hostile host: when PL_TEST_DELAYS=SEED is set, a random pause (seeded) on a thread the
/// OS created, or on any thread when `always` is set (the disc reader).
void DelayStep(bool always = false);

}  // namespace plsettle

extern "C" {
/// The drive's part of a settle: 1 when the reader has nothing it can do; `*stalled` is set when the
/// drive cannot serve at all (its queue held, a disc error), so that a wait on it cannot end.
int PLDVDSettleState(int* stalled);
/// One retrace more for the drive's delayed commands (each retrace wait calls it before settling).
void PLDVDRetrace(void);
}
