// Simulation particle systems: lifetimes, periodic emission, motion under gravity, clumps, collisions
// with bodies and a particle bouncing on the ground through the world's step.
#include "bCollision/particleSystem.h"
#include "sceneFixture.h"

namespace {

// Systems made through Make are remembered and taken down by the fixture, whether or not they were
// put into the world.
class Particles : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 120);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  }
  void TearDown() override {
    for (_TBSimParticleSystem* s : systems_) {
      // A system that never entered a world has no simulation to be removed from. Removal needs
      // sim_, so this loop runs before the base tear-down.
      if (s->system.simulation) bcSimulationRemoveSystem(sim_, &s->system);
      bcSystemDelete(&s->system);
    }
    SceneTest::TearDown();
  }
  // Returns null if the creation fails, and then nothing is remembered for the tear-down. With
  // inWorld false the system is left without a simulation.
  _TBSimParticleSystem* Make(int max, int flags, float mass = 1, bool inWorld = true) {
    _TBCollisionAABox bounds = Box(-10, -10, -10, 10, 10, 10);
    _TBSimParticleSystem* s =
        bcParticleSystemCreate(nullptr, max, 0, mass, EBBODY_AABOX, &bounds, flags, nullptr, 8);
    if (s && inWorld) bcSimulationAddSystem(sim_, &s->system);
    if (s) systems_.push_back(s);
    return s;
  }
  static void Copy(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1; }
  std::vector<_TBSimParticleSystem*> systems_;
};

TEST_F(Particles, AParticleLivesOutItsLifetime) {
  _TBSimParticleSystem* s = Make(4, 0);
  _TBSimParticle* p = bcParticleSystemEmitManual(s, 2.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s->activeParticles, 1);
  float y = p->position[1];
  // The lifetime of 2.0 falls by 0.5 a step: 1.5, 1.0 and 0.5 leave the particle active, and the
  // fourth step brings it to 0.
  for (int step = 1; step <= 3; step++) {
    bParticleSystemStep(s, 0.5f);
    EXPECT_LT(p->position[1], y) << "moves on step " << step;
    y = p->position[1];
    EXPECT_EQ(s->activeParticles, 1);
  }
  bParticleSystemStep(s, 0.5f);
  EXPECT_EQ(s->activeParticles, 0) << "freed on the fourth";
  // Lifetimes are kept in an array beside the particles, under the same index.
  EXPECT_EQ(s->particleLifetime[p - s->particle], 0.0f);
  // The step that ends a particle's life no longer moves it.
  EXPECT_FLOAT_EQ(p->position[1], y);
}

TEST_F(Particles, PeriodicEmissionCallsTheEmitterForEachPeriodPassed) {
  _TBSimParticleSystem* s = Make(4, 0);
  int calls = 0;
  s->emitterCallback = [](_TBSimParticleSystem*, void* data, float) { ++*static_cast<int*>(data); };
  s->emitterData = &calls;
  s->emitDelta = 0.25f;
  bParticleSystemStep(s, 1.0f);
  EXPECT_EQ(calls, 3) << "at 0.25, 0.5 and 0.75, not at 1.0";
  // The time of the last emission is kept, not the end of the step at 1.0.
  EXPECT_FLOAT_EQ(s->lastEmit, 0.75f);
  // Without a period the emitter is called once a step; a period gone negative ends the loop.
  calls = 0;
  s->emitDelta = 0;
  bParticleSystemStep(s, 1.0f);
  EXPECT_EQ(calls, 1);
  s->emitDelta = -0.25f;
  calls = 0;
  bParticleSystemStep(s, 1.0f);
  // Whether the emitter is called at all is left open here; what matters is that the step returns
  // instead of looping on a time that runs backwards.
  EXPECT_LE(calls, 1);
}

TEST_F(Particles, GravityOverTheParticleMass) {
  _TBSimParticleSystem* s = Make(2, 0, 2.0f);
  _TBSimParticle* p = bcParticleSystemEmitManual(s, 10);
  bParticleSystemStep(s, 0.1f);
  // Gravity acts as a force here: at mass 2 the particle gets half of it as acceleration, on each
  // axis.
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(p->acceleration[k], sim_->gravity[k] / 2);
  EXPECT_FALSE(p->flags & BSIMPARTICLEFLAG_ATREST);
}

TEST_F(Particles, AFullSystemEmitsNothingAndAStepWithoutTimeOnlyAges) {
  _TBSimParticleSystem* s = Make(2, 0);
  ASSERT_NE(bcParticleSystemEmitManual(s, 1), nullptr);
  ASSERT_NE(bcParticleSystemEmitManual(s, 1), nullptr);
  // Both slots are taken, so the third call gives null and the count stays at 2.
  EXPECT_EQ(bcParticleSystemEmitManual(s, 1), nullptr);
  EXPECT_EQ(s->activeParticles, 2);
  struct Case {
    float dt;
  } cases[] = {{0}, {-0.5f}};
  for (const Case& c : cases) {
    const float age = s->age;
    bParticleSystemStep(s, c.dt);
    // The system's age takes even the negative step and goes back by 0.5, while the particle keeps
    // its full lifetime and gains no speed from gravity.
    EXPECT_FLOAT_EQ(s->age, age + c.dt);
    EXPECT_FLOAT_EQ(s->particleLifetime[0], 1);
    EXPECT_FLOAT_EQ(s->particle[0].velocity[1], 0);
  }
  // Outside a world nothing moves either.
  _TBSimParticleSystem* out = Make(1, 0, 1, false);
  _TBSimParticle* p = bcParticleSystemEmitManual(out, 1);
  bParticleSystemStep(out, 0.1f);
  EXPECT_EQ(p->velocity[1], 0.0f);
  EXPECT_FLOAT_EQ(out->age, 0.1f);
}

TEST_F(Particles, ClumpsJoinOnceAndNotAgain) {
  _TBSimParticleSystem* s = Make(3, 0);
  _TBSimParticle* a = bcParticleSystemEmitManual(s, 1);
  _TBSimParticle* b = bcParticleSystemEmitManual(s, 1);
  _TBSimParticle* c = bcParticleSystemEmitManual(s, 1);
  // The result is the head of the joined clump, here the first argument.
  EXPECT_EQ(bParticleFormClump(a, b), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  // Linking the two again in the other order would close the chain into a loop, so the links stay
  // and the head is returned.
  EXPECT_EQ(bParticleFormClump(b, a), a) << "already one clump";
  EXPECT_EQ(b->next, nullptr);
  // b is the tail of its clump, not the head. The whole clump is still hung behind c, giving c, a,
  // b.
  EXPECT_EQ(bParticleFormClump(c, b), c);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(a->prev, c);
  EXPECT_EQ(b->next, nullptr);
}

TEST_F(Particles, TouchingParticlesAreCountedAndClumpedEachStep) {
  _TBSimParticleSystem* s = Make(3, BSIMPARTICLESYSFLAG_CLUMPS | BSIMPARTICLESYSFLAG_COUNTTOUCHING);
  // Accepts each pair it is asked about, so the clumping depends on contact alone.
  s->particleParticleCallback = [](_TBSimParticleSystem*, _TBSimParticle*, _TBSimParticle*) { return 1; };
  for (int i = 0; i < 3; i++) bcParticleSystemEmitManual(s, 5);
  for (int step = 0; step < 2; step++) {
    bParticleSystemStep(s, 0.01f);
    // The three particles are left where they were emitted, so each touches the other two. The
    // second step must give 2 again and not 4: the count starts afresh each step.
    for (int i = 0; i < 3; i++) EXPECT_EQ(s->particle[i].touching, 2) << "step " << step;
    EXPECT_EQ(s->particle[0].next, &s->particle[1]);
    EXPECT_EQ(s->particle[1].next, &s->particle[2]);
    EXPECT_EQ(s->particle[2].next, nullptr);
  }
}

TEST_F(Particles, OnlyMovingParticlesAreTestedAgainstBodies) {
  // With gravity off nothing sets the particle moving, so the step marks it as at rest.
  _TBSimParticleSystem* s = Make(2, BSIMPARTICLESYSFLAG_NOGRAVITY);
  int hits = 0;
  s->emitterData = &hits;
  // The lambda cannot capture the counter, so it reaches it through the system's emitterData,
  // which has no other use in this test.
  s->collisionCallback = [](_TBSimParticleSystem* sys, _TBSimParticle*, float, int, _TBBody*, _TBCollision*) {
    ++*static_cast<int*>(sys->emitterData);
    return 1;
  };
  _TBBody* ball = Ball(0, 0, 0, 1, 1, 0);
  _TBSimParticle* p = bcParticleSystemEmitManual(s, 5);
  Copy(p->position, -2, 0, 0);
  bParticleSystemStep(s, 0.1f);
  EXPECT_TRUE(p->flags & BSIMPARTICLEFLAG_ATREST);
  EXPECT_EQ(bParticleSystemCollisionCallback(sim_, s->system.body[0], ball, nullptr, 0), 1);
  EXPECT_EQ(hits, 0);
  // Moving through the ball: one hit.
  Copy(p->lastPosition, -2, 0, 0);
  // The path runs from x = -2 to x = 0, the ball's centre, so it crosses the surface.
  Copy(p->motion, 2, 0, 0);
  // Clears the at-rest mark left by the step; with it the particle would be passed over as before.
  p->flags = 0;
  bParticleSystemCollisionCallback(sim_, s->system.body[0], ball, nullptr, 0);
  EXPECT_EQ(hits, 1);
  // Collisions with bodies turned off for the system.
  s->system.flags |= 0x2;
  // The earlier call returned 1 although nothing was hit, so the 0 here says that the system takes
  // no part, not that there was no hit.
  EXPECT_EQ(bParticleSystemCollisionCallback(sim_, s->system.body[0], ball, nullptr, 0), 0);
  EXPECT_EQ(hits, 1);
}

TEST_F(Particles, AParticleBouncesOnTheGroundThroughTheStep) {
  Plane(0);
  _TBSimParticleSystem* s = Make(1, BSIMPARTICLESYSFLAG_COUNTBODIES);
  s->coefficientOfRestitution = 0.5f;
  // The lifetime of 100 outlasts the 180 steps, which make up 3 seconds.
  _TBSimParticle* p = bcParticleSystemEmitManual(s, 100);
  Copy(p->position, 0, 1, 0);
  // The last position is moved along with the position, so that the first step's path starts at
  // the new place and not where the particle was emitted.
  Copy(p->lastPosition, 0, 1, 0);
  float lowest = 1;
  bool bounced = false;
  for (int i = 0; i < 180; i++) {
    bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    lowest = fminf(lowest, p->position[1]);
    // The particle starts without speed and gravity pulls it down, so an upward velocity can only
    // come from the ground.
    if (p->velocity[1] > 0) bounced = true;
  }
  EXPECT_TRUE(bounced);
  EXPECT_GE(lowest, -1e-3f) << "never through the ground";
}

}  // namespace
