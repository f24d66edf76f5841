// The settle step of the virtual clock, and the test-only switch that makes the host hostile.
#include "ossettle.h"

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "host/plhost.h"

namespace plsettle {

struct Waiter {
  std::atomic<int> kind{kSuspended};
  std::atomic<const void*> object{nullptr};
};

namespace {

struct Registry {
  std::mutex lock;
  std::vector<Waiter*> waiters;
  std::atomic<u64> activity{0};
  bool reportedStuck = false;
};

Registry& R() {
  static Registry* r = new Registry();
  return *r;
}

thread_local Waiter* tSelf = nullptr;
thread_local bool tPlatformThread = false;

void Remove(Waiter* w) {
  Registry& r = R();
  {
    std::lock_guard<std::mutex> g(r.lock);
    for (size_t i = 0; i < r.waiters.size(); ++i) {
      if (r.waiters[i] == w) {
        r.waiters.erase(r.waiters.begin() + (long)i);
        break;
      }
    }
  }
  ++r.activity;
}

bool Settled(const Waiter& w, bool discStalled, bool fromListedThread) {
  switch (w.kind.load()) {
    case kSemaphore:
    case kReceive:
    case kSend:
    case kSuspended: return true;
    case kDisc: return discStalled;
    // Two listed threads each yielding for the other would otherwise wait for ever; the main thread
    // waits for a yielding thread, which goes on once its yield ends.
    case kYield: return fromListedThread;
    default: return false;
  }
}

// One look: every thread blocked where only another may wake it, and the reader with nothing to do.
bool Look() {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  int stalled = 0;
  if (!PLDVDSettleState(&stalled)) return false;
  for (const Waiter* w : r.waiters)
    if (w != tSelf && !Settled(*w, stalled != 0, tSelf != nullptr)) return false;
  return true;
}

struct Delays {
  bool on = false;
  std::mutex lock;
  std::mt19937 rng;
};

Delays& D() {
  static Delays* d = [] {
    Delays* x = new Delays();
    const char* seed = getenv("PL_TEST_DELAYS");
    if (seed && *seed) {
      x->on = true;
      x->rng.seed((unsigned)strtoul(seed, nullptr, 10));
    }
    return x;
  }();
  return *d;
}

}  // namespace

Waiter* Create(OSThread* thread) {
  Waiter* w = new Waiter();
  w->object = thread;
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  r.waiters.push_back(w);
  return w;
}

void Destroy(Waiter* waiter) {
  if (!waiter) return;
  Remove(waiter);
  delete waiter;
}

void Adopt(Waiter* waiter) { tSelf = waiter; }

void Retire() {
  if (!tSelf) return;
  Remove(tSelf);
  tSelf = nullptr;
}

void WakeWaiter(Waiter* waiter) {
  if (!waiter) return;
  Registry& r = R();
  {
    std::lock_guard<std::mutex> g(r.lock);
    waiter->kind = kRunning;
  }
  ++r.activity;
}

void Block(Kind kind, const void* object) {
  if (!tSelf) return;
  tSelf->object = object;
  tSelf->kind = kind;
}

void Unblock() {
  if (tSelf) tSelf->kind = kRunning;
}

bool Wake(Kind kind, const void* object) {
  Registry& r = R();
  bool woke = false;
  {
    std::lock_guard<std::mutex> g(r.lock);
    for (Waiter* w : r.waiters) {
      if (w->kind.load() == kind && w->object.load() == object) {
        w->kind = kRunning;
        woke = true;
      }
    }
  }
  ++r.activity;
  return woke;
}

void AfterWake(bool woke, bool interruptsOff) {
  if (woke && !tSelf && !tPlatformThread) Settle(interruptsOff);
}

void MarkPlatformThread() { tPlatformThread = true; }

void Activity() { ++R().activity; }

void Settle(bool interruptsOff) {
  if (interruptsOff || tPlatformThread || !PLClockIsVirtual()) return;
  Registry& r = R();
  Waiter* self = tSelf;
  if (self) self->kind = kYield;
  // The limit is real time and only there so that a thread that never settles (a fault, or a thread
  // waiting for a lock that the caller holds) cannot stop the run; a loaded host settles well within it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int spin = 0;; ++spin) {
    const u64 a = r.activity.load();
    if (Look() && r.activity.load() == a) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::lock_guard<std::mutex> g(r.lock);
      if (!r.reportedStuck) {
        r.reportedStuck = true;
        fprintf(stderr, "host: the platform's threads did not settle; the virtual clock goes on\n");
      }
      break;
    }
    if (spin < 64)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  if (self) self->kind = kRunning;
}

void DelayStep(bool always) {
  Delays& d = D();
  if (!d.on || (!always && !tSelf)) return;
  unsigned us;
  {
    std::lock_guard<std::mutex> g(d.lock);
    // Mostly short pauses, now and then one longer than a frame takes to draw (a thread that loses
    // its CPU for a while).
    const unsigned roll = d.rng() % 100;
    us = roll < 50 ? d.rng() % 50 : roll < 80 ? d.rng() % 1000 : 5000 + d.rng() % 35000;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace plsettle
