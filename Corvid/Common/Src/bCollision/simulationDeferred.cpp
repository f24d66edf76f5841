// Deferred stepping: a world created for it is stepped on a thread of its own. The owner hands a step
// over (arguments written, stepping set, semaphore signalled) and must not change the world until the
// thread has cleared stepping. The three words the two threads poll are atomic.
#include <string.h>

#include "bCollision/simulation.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"

TBSimThreadCreateFunc bDeferredSimulationCreateThread = bkCreateThread;

namespace {
const int kStackSize = 4096;
const unsigned short kSimHeapFlags = 0x2009;
}  // namespace

void* bcSimulationThread(void* params) {
  _TBSimulation* sim = static_cast<_TBSimulation*>(params);
  _TBDeferredSimulation* d = sim->deferred;
  while (!d->terminate.load()) {
    bkSemaphoreWait(&d->semaphore);
    if (d->terminate.load()) break;
    if (!d->stepping.load()) continue;
    d->running.store(1);
    bcSimulationStep(sim, d->timestep, d->flags, d->constraintFlags, d->integrator);
    d->stepping.store(0);
    d->running.store(0);
  }
  d->stepping.store(0);
  d->running.store(0);
  d->terminate.store(0);
  return reinterpret_cast<void*>(1);
}

int bDeferredSimulationInit(_TBSimulation* sim) {
  _TBDeferredSimulation* d = sim->deferred;
  d->stack = nullptr;
  d->threadCreated = 0;
  if (!bkSemaphoreCreate(&d->semaphore, "PhysicsSema")) return 0;
  d->semaphoreCreated = 1;
  d->timestep = 0;
  d->flags = d->constraintFlags = d->integrator = 0;
  d->running.store(0);
  d->terminate.store(0);
  d->stepping.store(0);
  d->stack = bkHeapAlloc(kStackSize, __FILE__, __LINE__, kSimHeapFlags);
  if (d->stack && bDeferredSimulationCreateThread(&d->thread, bcSimulationThread, sim, sizeof(sim), 16, d->stack,
                                                   kStackSize, "SimulationThread")) {
    d->threadCreated = 1;
    return 1;
  }
  bkSemaphoreDelete(&d->semaphore);
  if (d->stack) bkHeapFree(d->stack);
  d->stack = nullptr;
  d->semaphoreCreated = d->threadCreated = 0;
  return 0;
}

int bDeferredSimulationShutdown(_TBSimulation* sim) {
  _TBDeferredSimulation* d = sim->deferred;
  if (d->threadCreated) {
    d->terminate.store(1);
    bkSemaphoreSignal(&d->semaphore);
    while (d->terminate.load()) bkSleep(0, 1);
    // The thread's record lives in the world's block: wait until the thread has let go of it.
    while (!OSIsThreadTerminated(&d->thread)) bkSleep(0, 1);
    d->threadCreated = 0;
  }
  if (d->semaphoreCreated) {
    bkSemaphoreDelete(&d->semaphore);
    d->semaphoreCreated = 0;
  }
  if (d->stack) {
    bkHeapFree(d->stack);
    d->stack = nullptr;
  }
  return 1;
}

int bcSimulationStepDeferred(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator) {
  _TBDeferredSimulation* d = sim->deferred;
  if (!d || !d->threadCreated || d->stepping.load()) return 0;
  d->timestep = timestep;
  d->flags = flags;
  d->constraintFlags = constraintFlags;
  d->integrator = integrator;
  d->stepping.store(1);
  bkSemaphoreSignal(&d->semaphore);
  return 1;
}

void bcSimulationWaitDeferred(_TBSimulation* sim) {
  _TBDeferredSimulation* d = sim->deferred;
  if (!d) return;
  while (d->stepping.load()) bkSleep(0, 1);
}

int bcDeferredBodyInit(_TBBody* body) {
  if (body->deferred) return 1;
  _TBDeferredBody* r =
      static_cast<_TBDeferredBody*>(bkHeapAlloc(sizeof(_TBDeferredBody), __FILE__, __LINE__, kSimHeapFlags));
  if (!r) return 0;
  memset(r, 0, sizeof(*r));
  r->deferredVelocity[3] = r->deferredPosition[3] = 1;
  memcpy(r->currentPosition, body->position, sizeof(TBVector));
  body->deferred = r;
  return 1;
}

void bcDeferredBodyDelete(_TBBody* body) {
  if (!body->deferred) return;
  bkHeapFree(body->deferred);
  body->deferred = nullptr;
}
