// The step and sub-step bookkeeping, the phase order, and body update, forces and integration.
#include <math.h>
#include <string.h>

#include "../Bodies/bodyFixture.h"
#include "../../Corvid/Common/Src/bCollision/simulationPhases.h"
#include "bCollision/simulation.h"

namespace {

class Step : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    sim_ = bcSimulationCreate(nullptr, 8, 0, nullptr, 0, 0, 0, nullptr, 0, 0);
    ASSERT_NE(sim_, nullptr);
  }
  void TearDown() override {
    bcSimulationDelete(sim_);
    BodyTest::TearDown();
  }
  _TBBody* Ball(float y, unsigned int flags = BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION) {
    const float p[4] = {0, y, 0, 1};
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 2.0f), p, nullptr, flags);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  _TBSimulation* sim_ = nullptr;
};

TEST_F(Step, FixedSubStepsAndTheirFlags) {
  struct Seen {
    unsigned int flags[8];
    int n;
  } seen = {};
  sim_->context = &seen;
  sim_->subStepCallback = [](_TBSimulation* s) {
    Seen* v = static_cast<Seen*>(s->context);
    if (v->n < 8) v->flags[v->n++] = s->flags;
  };
  EXPECT_EQ(bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0), 4);
  ASSERT_EQ(seen.n, 4);
  EXPECT_TRUE(seen.flags[0] & BSIMFLAG_FIRSTSUBSTEP);
  EXPECT_FALSE(seen.flags[1] & BSIMFLAG_FIRSTSUBSTEP);
  EXPECT_FALSE(seen.flags[2] & BSIMFLAG_LASTSUBSTEP);
  EXPECT_TRUE(seen.flags[3] & BSIMFLAG_LASTSUBSTEP);
  EXPECT_NEAR(sim_->timeStepAt, 4.0f / 240, 1e-6f);
  EXPECT_EQ(sim_->timeStepRemainder, 0.0f);
  EXPECT_FLOAT_EQ(sim_->stepSize, 1.0f / 60);
  EXPECT_FLOAT_EQ(sim_->subStepLast, 1.0f / 240);
  // A negative flags argument keeps the world's flags but for the first and last marks.
  EXPECT_EQ(sim_->flags & ~(unsigned int)(BSIMFLAG_LASTSUBSTEP | BSIMFLAG_COMPLETESTEP), 0x8002u);
  // A flags argument of 0 or more replaces them.
  bcSimulationStep(sim_, 1.0f / 60, 0x2, 8, 0);
  EXPECT_EQ(sim_->flags & ~(unsigned int)(BSIMFLAG_LASTSUBSTEP | BSIMFLAG_COMPLETESTEP), 0x2u);
}

TEST_F(Step, RemainderCarriesAcrossFrames) {
  sim_->subStep = 0.01f;
  EXPECT_EQ(bcSimulationStep(sim_, 0.015f, -1, 8, 0), 2);
  EXPECT_NEAR(sim_->timeStepRemainder, -0.005f, 1e-6f);
  EXPECT_EQ(bcSimulationStep(sim_, 0.015f, -1, 8, 0), 1);
  // A frame within 0.02 sub-steps of nothing runs nothing and leaves no remainder.
  sim_->timeStepRemainder = 0;
  EXPECT_EQ(bcSimulationStep(sim_, 0.0001f, -1, 8, 0), 0);
  EXPECT_EQ(sim_->timeStepRemainder, 0.0f);
}

TEST_F(Step, PauseChangesNothing) {
  sim_->flags |= BSIMFLAG_PAUSED;
  sim_->timeStepRemainder = 0.001f;
  EXPECT_EQ(bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0), 0);
  EXPECT_EQ(sim_->timeStepRemainder, 0.001f);
  EXPECT_EQ(sim_->timeStepLast, 0.0f);
  EXPECT_EQ(sim_->stepSize, 0.0f);
}

TEST_F(Step, AdaptiveGrowthAndShrink) {
  sim_->flags = BSIMFLAG_ADAPTIVESTEP;
  const float s0 = sim_->subStep, ch = sim_->subStepChange;
  bcSimulationStep(sim_, 0.04f, -1, 8, 0);  // slower than timeStepMax and slower than before
  EXPECT_FLOAT_EQ(sim_->subStep, s0 + ch);
  bcSimulationStep(sim_, 0.05f, -1, 8, 0);
  EXPECT_FLOAT_EQ(sim_->subStep, s0 + 2 * ch);
  bcSimulationStep(sim_, 0.01f, -1, 8, 0);  // fast and faster: back by one change
  EXPECT_FLOAT_EQ(sim_->subStep, s0 + ch);
  bcSimulationStep(sim_, 0.005f, -1, 8, 0);
  EXPECT_FLOAT_EQ(sim_->subStep, s0);
  bcSimulationStep(sim_, 0.001f, -1, 8, 0);  // never below the desired length
  EXPECT_FLOAT_EQ(sim_->subStep, s0);
}

TEST_F(Step, OneVariableStepWithNeitherMode) {
  sim_->flags = 0;
  EXPECT_EQ(bcSimulationStep(sim_, 0.03f, -1, 8, 0), 1);
  EXPECT_FLOAT_EQ(sim_->subStepLast, 0.03f);
  EXPECT_TRUE(sim_->flags & BSIMFLAG_FIRSTSUBSTEP);
  EXPECT_EQ(sim_->timeStepAt, 0.0f);
}

// Every phase of a partial step runs in either order of the solving and the soft joint forces, with
// contacts, actor coupling and disabling on or off, and the ball still falls.
TEST_F(Step, PhaseOrder) {
  _TBBody* b = Ball(0);
  sim_->joints = 1;
  sim_->springs = 1;
  sim_->methodFlags = 0x240 | 0x3F;
  sim_->collisions = 1;
  bSimulationSubStep(sim_, 0.01f, -1, 8, 0);
  const float afterFirst = b->velocity[1];
  EXPECT_LT(afterFirst, 0.0f);
  sim_->methodFlags |= 0x800;  // solving before the soft joint forces
  sim_->createFlags |= BSIMCREATE_NOCONTACTS | BSIMCREATE_NOAUTODISABLE;
  sim_->flags |= BSIMFLAG_NOACTORCOUPLING;
  bSimulationSubStep(sim_, 0.01f, -1, 8, 0);
  EXPECT_LT(b->velocity[1], afterFirst) << "no actor coupling, no disabling";
  sim_->joints = sim_->springs = sim_->collisions = 0;
}

TEST_F(Step, StopwatchesOnlyWhenProfiling) {
  EXPECT_STREQ(bSimStopwatchNames[0], "total step");
  EXPECT_STREQ(bSimStopwatchNames[8], "pre-collision body update");
  EXPECT_STREQ(bSimStopwatchNames[17], "forces (gravity etc)");
  EXPECT_STREQ(bSimStopwatchNames[19], "misc");
  Ball(0);
  sim_->flags = BSIMFLAG_FIXEDSTEP;
  bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  for (const _TBStopwatch& s : sim_->stopwatch) EXPECT_EQ(s.start, 0u);
  sim_->flags |= BSIMFLAG_PROFILE;
  bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  EXPECT_NE(sim_->stopwatch[EBSIMSTOPWATCH_TOTAL].start, 0u);
  EXPECT_NE(sim_->stopwatch[EBSIMSTOPWATCH_INTEGRATE].start, 0u);
}

TEST_F(Step, AFallMatchesTheEulerSums) {
  _TBBody* b = Ball(10, BBODYFLAG_MOVABLE | BBODYFLAG_NODRAG | BBODYFLAG_DELETEWITHSIMULATION);
  int n = 0;
  for (int i = 0; i < 60; i++) n += bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  EXPECT_GE(n, 239);
  const float dt = 1.0f / 240;
  float v = 0, y = 10;
  for (int i = 0; i < n; i++) {
    const float f = 0.0f + sim_->gravity[1] * (2.0f * 1.0f);
    const float a = f * b->collision->massInverse;
    v += a * dt;
    y = y + v * dt;
  }
  EXPECT_EQ(memcmp(&b->velocity[1], &v, sizeof(float)), 0) << b->velocity[1] << " " << v;
  EXPECT_EQ(memcmp(&b->position[1], &y, sizeof(float)), 0) << b->position[1] << " " << y;
  EXPECT_EQ(b->position[0], 0.0f);
  EXPECT_EQ(b->lastForce[1], sim_->gravity[1] * 2.0f);
  EXPECT_EQ(b->force[1], 0.0f);
}

// The smallest speed the integration keeps grows as the sub-steps shrink; a ball let go at rest still
// falls, at any rate the method is set to and after the sub-step is changed, and under weaker gravity
// (with the rest test off, which would put a ball under weak gravity to sleep where it hangs).
TEST_F(Step, ABallAtRestFallsAtEverySubStepRate) {
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  struct Case {
    float rate, changedTo, gravity;
  } cases[] = {{60, 0, 9.8f}, {120, 0, 9.8f}, {150, 0, 9.8f}, {240, 0, 9.8f},
               {480, 0, 9.8f}, {120, 480, 9.8f}, {150, 0, 1.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.changedTo << " " << c.gravity);
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / c.rate);
    const float stored = sim_->minSpeed;
    EXPECT_FLOAT_EQ(stored, 0.0002f * c.rate) << "the world's own figure stays as set";
    if (c.changedTo > 0) bcSimulationChangeSubstep(sim_, 1.0f / c.changedTo);
    const float g[4] = {0, -c.gravity, 0, 1};
    bcSimulationSetGravity(sim_, g);
    _TBBody* b = Ball(10, BBODYFLAG_MOVABLE | BBODYFLAG_NODRAG);
    for (int i = 0; i < 60; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    // Half of g t squared after one second, give or take the Euler sums.
    EXPECT_NEAR(10 - b->position[1], 0.5f * c.gravity, 0.05f * c.gravity);
    EXPECT_NEAR(b->velocity[1], -c.gravity, 0.02f * c.gravity);
    bcSimulationRemoveBody(sim_, b);
    bcBodyDelete(b, 1);
  }
}

TEST_F(Step, UnmovableBodiesSleepAndWokenBodiesAtRestStay) {
  _TBBody* wall = Ball(0, BBODYFLAG_DELETEWITHSIMULATION);
  bcSimulationStep(sim_, 1.0f / 240, -1, 8, 0);
  EXPECT_TRUE(wall->state & BBODYSTATE_DISABLED);

  _TBBody* b = Ball(5, BBODYFLAG_MOVABLE | BBODYFLAG_NODRAG | BBODYFLAG_DELETEWITHSIMULATION);
  b->state |= BBODYSTATE_JUSTENABLED;
  bcSimulationStep(sim_, 1.0f / 240, -1, 8, 0);
  EXPECT_EQ(b->position[1], 5.0f);
  EXPECT_EQ(b->velocity[1], 0.0f);
  EXPECT_EQ(b->force[1], 0.0f);
  EXPECT_FALSE(b->state & BBODYSTATE_JUSTENABLED);
  bcSimulationStep(sim_, 1.0f / 240, -1, 8, 0);  // the next sub-step falls as usual
  EXPECT_LT(b->position[1], 5.0f);
}

TEST_F(Step, SpeedLimitsAndDrag) {
  _TBBody* b = Ball(0, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY | BBODYFLAG_NODRAG | BBODYFLAG_DELETEWITHSIMULATION);
  sim_->maxSpeed = 100;
  sim_->maxAngVel = 3;
  b->velocity[0] = 90, b->velocity[2] = 120;  // 150
  b->angularVelocity[1] = 4;
  float dt = 0.01f;
  bUpdateBody(sim_, b, &dt);
  EXPECT_FLOAT_EQ(b->velocity[0], 60);
  EXPECT_FLOAT_EQ(b->velocity[2], 80);
  EXPECT_FLOAT_EQ(b->angularVelocity[1], 3);

  // A huge drag coefficient stops the body in one step at most.
  b->flags &= ~BBODYFLAG_NODRAG;
  b->dragCoefficientCallback = [](_TBSimulation*, _TBBody*, const float*, const float*, float* d, float* ad) {
    *d = 1e30f, *ad = 1e30f;
  };
  memset(b->force, 0, sizeof(float) * 3);
  bUpdateBody(sim_, b, &dt);
  sim_->integrate(sim_, b, dt, 1);
  EXPECT_NEAR(b->velocity[0], 0, 1e-3f);
  EXPECT_NEAR(b->velocity[2], 0, 1e-3f);
  EXPECT_GE(b->velocity[0] * 60, 0.0f);
  // A body without a drag callback takes no drag.
  b->dragCoefficientCallback = nullptr;
  b->velocity[0] = 1;
  bUpdateBody(sim_, b, &dt);
  EXPECT_EQ(b->force[0], 0.0f);
}

TEST_F(Step, ZeroGravityStillRunsControllers) {
  _TBBody* b = Ball(0);
  // A world-space thruster pushing along x with power 3 (at rest: 3 / max(0, 1)).
  _TBBodyThrustControl thrust;
  memset(&thrust, 0, sizeof(thrust));
  thrust.direction[0] = 1;
  thrust.direction[3] = 1;
  thrust.power = 3;
  _TBBodyController c;
  bcControllerCreate(&c, EBBODYCONTROLLER_WORLDSPACETHRUST, &thrust, BCONTROLLERFLAG_ENABLED, nullptr);
  bcControllerAttach(&c, b, nullptr, nullptr);
  const float zero[4] = {0, 0, 0, 1};
  bcSimulationSetGravity(sim_, zero);
  sim_->gravity[1] = -9.8f;  // the flag alone turns gravity off
  bSimulationCalculateForces(sim_, b, 0.01f);
  EXPECT_EQ(b->force[1], 0.0f);
  EXPECT_FLOAT_EQ(b->force[0], 3.0f);
  bcControllerDetach(&c);
}

TEST_F(Step, ReintegrationStartsFromThePreIntegrationVelocities) {
  _TBBody* b = Ball(0, BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION);
  b->velocity[0] = 1;
  b->force[0] = 2;
  sim_->integrate(sim_, b, 0.1f, 1);
  EXPECT_FLOAT_EQ(b->velocity[0], 1.1f);
  b->force[0] = 4;
  sim_->integrate(sim_, b, 0.1f, 0);
  EXPECT_FLOAT_EQ(b->velocity[0], 1.2f);
  EXPECT_FLOAT_EQ(b->nextPosition[0], 0.12f);
  // A slow body keeps its velocity but does not move.
  b->minVelocity = 0.5f;
  b->velocity[0] = 0.3f;
  memset(b->force, 0, sizeof(float) * 3);
  sim_->integrate(sim_, b, 0.1f, 1);
  EXPECT_FLOAT_EQ(b->velocity[0], 0.3f);
  EXPECT_EQ(b->nextPosition[0], b->position[0]);
}

/// A little scene of falling, spinning balls; its bytes after 500 steps.
void RunScene(std::string* out) {
  _TBSimulation* sim = bcSimulationCreate(nullptr, 8, 0, nullptr, 0, 0, 0, nullptr, 0, 0);
  _TBBody* bodies[6];
  for (int i = 0; i < 6; i++) {
    _TBCollisionSphere s;
    memset(&s, 0, sizeof(s));
    s.centre[3] = 1, s.radius = 0.25f + 0.1f * i;
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, 1.0f + i, nullptr, BGEOMFLAG_COPYDATA);
    const float p[4] = {(float)i, 3.0f * i, -(float)i, 1};
    bodies[i] = bcBodyCreate(nullptr, g, nullptr, p, nullptr,
                             BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, i, nullptr);
    bodies[i]->velocity[0] = 0.5f * i;
    bodies[i]->angularVelocity[1] = 1.0f + i;
    bodies[i]->angularVelocity[2] = 0.3f * i;
    bcSimulationAddBody(sim, bodies[i]);
  }
  for (int i = 0; i < 500; i++) bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
  for (_TBBody* b : bodies) {
    out->append(reinterpret_cast<const char*>(b->position), sizeof(TBVector));
    out->append(reinterpret_cast<const char*>(b->orientation), sizeof(TBQuaternion));
    out->append(reinterpret_cast<const char*>(b->velocity), sizeof(TBVector));
    out->append(reinterpret_cast<const char*>(b->angularVelocity), sizeof(TBVector));
  }
  bcSimulationDelete(sim);
}

TEST_F(Step, DeterministicScene) {
  std::string a, b;
  RunScene(&a);
  RunScene(&b);
  ASSERT_EQ(a.size(), 6u * 64u);
  EXPECT_EQ(a, b);
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST_F(Step, DeterministicAcrossProcesses) {
  // The same scene in a second process (its own heap addresses and thread timing) gives the same bytes.
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fd[0]);
    qftest::StartHeap(16u * 1024u * 1024u);  // a different heap layout
    std::string bytes;
    RunScene(&bytes);
    const ssize_t w = write(fd[1], bytes.data(), bytes.size());
    _exit(w == (ssize_t)bytes.size() ? 0 : 1);
  }
  close(fd[1]);
  std::string theirs;
  char buf[512];
  for (ssize_t n; (n = read(fd[0], buf, sizeof(buf))) > 0;) theirs.append(buf, (size_t)n);
  close(fd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string ours;
  RunScene(&ours);
  EXPECT_EQ(ours.size(), 6u * 64u);
  EXPECT_EQ(theirs, ours);
}

TEST_F(Step, ActorOnlyWalkStopsAtTheFirstPlainBody) {
  _TBBody* plain = Ball(0);
  _TBBody* actor = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 1.0f));
  _TBBodyActorData data;
  memset(&data, 0, sizeof(data));
  actor->actorData = &data;
  bcSimulationAddBody(sim_, actor);
  int seen = 0;
  auto count = [](_TBSimulation*, _TBBody*, void* c) {
    ++*static_cast<int*>(c);
    return 1;
  };
  EXPECT_EQ(bSimulationBodyTraverseEnabledWithFlagCheck(sim_, count, &seen, 0, 0, 1), 1);
  EXPECT_EQ(seen, 1);
  seen = 0;
  EXPECT_EQ(bSimulationBodyTraverseEnabledWithFlagCheck(sim_, count, &seen, 0, 0, 0), 1);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(bSimulationBodyTraverseEnabled(sim_, [](_TBSimulation*, _TBBody*, void*) { return 0; }, nullptr), 0);
  (void)plain;
  actor->actorData = nullptr;
  bcSimulationRemoveBody(sim_, actor);
  bcBodyDelete(actor, 1);
}

}  // namespace
