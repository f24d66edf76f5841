// Deferred stepping: the world's own thread, the hand-over of a step, and shutdown.
#include <string.h>

#include "../Bodies/bodyFixture.h"
#include "bCollision/simulation.h"

namespace {

class Deferred : public BodyTest {};

// Never calls the thread function and returns null, so creation meets a thread that did not start.
OSThread* FailingThread(OSThread*, void* (*)(void*), void*, int, int, void*, int, const char*) { return nullptr; }

const char* gThreadName = nullptr;
int gThreadPriority = 0;
// Notes the name and priority, then forwards everything to bkCreateThread, so a real thread runs
// and the step below can finish.
OSThread* RecordingThread(OSThread* t, void* (*f)(void*), void* p, int ps, int prio, void* st, int ss,
                          const char* name) {
  gThreadName = name;
  gThreadPriority = prio;
  return bkCreateThread(t, f, p, ps, prio, st, ss, name);
}

TEST_F(Deferred, AStepHandedToTheThreadRuns) {
  bDeferredSimulationCreateThread = RecordingThread;
  _TBSimulation* sim = bcSimulationCreate(nullptr, 4, BSIMCREATE_DEFERRED, nullptr, 0, 0, 0, nullptr, 0, 0);
  // The hook is a global, so it is put back before the first ASSERT, which would leave the test
  // early and keep the recorder installed for later tests.
  bDeferredSimulationCreateThread = bkCreateThread;
  ASSERT_NE(sim, nullptr);
  ASSERT_NE(sim->deferred, nullptr);
  EXPECT_STREQ(gThreadName, "SimulationThread");
  EXPECT_EQ(gThreadPriority, 16);
  EXPECT_EQ(sim->deferred->threadCreated, 1);
  EXPECT_NE(sim->deferred->stack, nullptr);

  const float p[4] = {0, 10, 0, 1};
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), p);
  bcSimulationAddBody(sim, b);
  ASSERT_NE(b->deferred, nullptr);
  EXPECT_EQ(b->deferred->currentPosition[1], 10.0f);
  EXPECT_EQ(b->deferred->deferredVelocity[3], 1.0f);

  ASSERT_EQ(bcSimulationStepDeferred(sim, 1.0f / 60, -1, 8, 0), 1);
  // The body and step size are read only after this wait, once the thread has finished with them.
  bcSimulationWaitDeferred(sim);
  EXPECT_EQ(sim->deferred->stepping.load(), 0);
  EXPECT_EQ(sim->deferred->running.load(), 0);
  // The body was given no velocity, so a height below the starting 10 shows that the step really
  // ran.
  EXPECT_LT(b->position[1], 10.0f);
  EXPECT_FLOAT_EQ(sim->stepSize, 1.0f / 60);

  bcSimulationRemoveBody(sim, b);
  EXPECT_EQ(b->deferred, nullptr);
  bcBodyDelete(b, 1);
  bcSimulationDelete(sim);  // shutdown while the thread waits
}

TEST_F(Deferred, ShutdownWhileStepping) {
  _TBSimulation* sim = bcSimulationCreate(nullptr, 4, BSIMCREATE_DEFERRED, nullptr, 0, 0, 0, nullptr, 0, 0);
  ASSERT_NE(sim, nullptr);
  for (int i = 0; i < 20; i++) {
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), nullptr, nullptr,
                      BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION);
    bcSimulationAddBody(sim, b);
  }
  // No wait follows, so the long step is likely still running when the delete begins.
  ASSERT_EQ(bcSimulationStepDeferred(sim, 1.0f, -1, 8, 0), 1);  // 240 sub-steps
  bcSimulationDelete(sim);
}

TEST_F(Deferred, AFailedThreadStartLeavesNothing) {
  bDeferredSimulationCreateThread = FailingThread;
  EXPECT_EQ(bcSimulationCreate(nullptr, 4, BSIMCREATE_DEFERRED, nullptr, 0, 0, 0, nullptr, 0, 0), nullptr);
  _TBSimulation storage;
  // With the caller's own storage the flags can still be read after the failure, so the deleted
  // mark is checked too.
  EXPECT_EQ(bcSimulationCreate(&storage, 4, BSIMCREATE_DEFERRED, nullptr, 0, 0, 0, nullptr, 0, 0), nullptr);
  EXPECT_TRUE(storage.createFlags & BSIMCREATE_DELETED);
  // Only EXPECT checks come before this, so a failing one cannot skip the restore.
  bDeferredSimulationCreateThread = bkCreateThread;
  // the fixture's heap check shows nothing was left
}

TEST_F(Deferred, RepeatedCreateAndDeleteLeaksNothing) {
  for (int i = 0; i < 30; i++) {
    _TBSimulation* sim = bcSimulationCreate(nullptr, 4, BSIMCREATE_DEFERRED, nullptr, 0, 0, 0, nullptr, 0, 0);
    ASSERT_NE(sim, nullptr);
    // Odd rounds delete straight after handing over a step, even ones with no step requested: 15
    // of each.
    if (i & 1) bcSimulationStepDeferred(sim, 1.0f / 60, -1, 8, 0);
    bcSimulationDelete(sim);
  }
}

}  // namespace
