// Scenes run through the real step: falling, landing, resting and stacking, with the penalty method
// and with the constraint solver.
#include <string>
#include <vector>

#include "bCollision/constraint.h"
#include "sceneFixture.h"

namespace {

class Scene : public SceneTest {
 protected:
  void Method(EBSimulationMethodType m) {
    World();
    bcSimulationSetMethod(sim_, m, 1, 1, 1.0f / 60, 1.0f / 120);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  }
  void Steps(int n) {
    for (int i = 0; i < n; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  }
  std::string RunStack(EBSimulationMethodType method, bool exhaust);
  /// Runs n more steps and gives the largest drift of the body's height from y over them.
  float Drift(_TBBody* b, float y, int n) {
    float worst = 0;
    for (int i = 0; i < n; i++) {
      Steps(1);
      worst = fmaxf(worst, fabsf(b->position[1] - y));
    }
    return worst;
  }
};

TEST_F(Scene, ABlockComesToRestAndStays) {
  for (EBSimulationMethodType m : {BSIMMETHOD_PENALTYMETHODS, BSIMMETHOD_CONSTRAINTSOLVER}) {
    SCOPED_TRACE(m);
    Method(m);
    Plane();
    _TBBody* block = Block(0, 1.0f, 0);
    Steps(120);
    const float y = block->position[1];
    // Resting on its base: the penalty spring gives mg / k; the solver holds the contact from the
    // first touch, the block within the push-out slop (0.005) of the plane.
    if (m == BSIMMETHOD_PENALTYMETHODS) {
      EXPECT_NEAR(y, 0.5f - 9.8f / 2000, 0.003f);
    } else {
      EXPECT_LE(y, 0.5f + 1e-4f);
      EXPECT_GE(y, 0.5f - 0.005f - 1e-4f);
    }
    EXPECT_LT(Drift(block, y, 100), 0.001f);
    EXPECT_EQ(sim_->contacts, 1);
    EXPECT_EQ(block->groundContact, &sim_->contact[0]);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Scene, AStackOfThreeSettles) {
  for (EBSimulationMethodType m : {BSIMMETHOD_PENALTYMETHODS, BSIMMETHOD_CONSTRAINTSOLVER}) {
    SCOPED_TRACE(m);
    Method(m);
    Plane();
    _TBBody* blocks[3];
    for (int i = 0; i < 3; i++) blocks[i] = Block(0, 0.6f + 1.1f * i, 0);
    Steps(240);
    const float y[3] = {blocks[0]->position[1], blocks[1]->position[1], blocks[2]->position[1]};
    float drift = 0;
    for (int i = 0; i < 100; i++) {
      Steps(1);
      for (int k = 0; k < 3; k++) drift = fmaxf(drift, fabsf(blocks[k]->position[1] - y[k]));
    }
    EXPECT_LT(drift, 0.001f);
    // Each rests on the one below (or the ground) within a contact's give.
    const float give = m == BSIMMETHOD_PENALTYMETHODS ? 0.02f : minEnablingPenetration + 0.06f;
    for (int i = 0; i < 3; i++) {
      const float below = i ? blocks[i - 1]->position[1] + 0.5f : 0.0f;
      EXPECT_GT(blocks[i]->position[1] - 0.5f, below - give) << i;
      EXPECT_LE(blocks[i]->position[1] - 0.5f, below) << i;
      EXPECT_LT(fabsf(blocks[i]->velocity[1]), 0.05f) << i;
    }
    EXPECT_EQ(sim_->contacts, 3);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

/// A stack of three blocks and a ball falling beside it onto the ground; the bytes of every body's
/// state after 500 steps. With exhaust the heap is used up before the steps run, so that any
/// allocation the step made would fail.
std::string Scene::RunStack(EBSimulationMethodType method, bool exhaust) {
  World();
  _TBSimulation* sim = sim_;
  bcSimulationSetMethod(sim, method, 1, 1, 1.0f / 60, 1.0f / 120);
  sim->createFlags |= BSIMCREATE_NOAUTODISABLE;
  Plane();
  std::vector<_TBBody*> bodies;
  for (int i = 0; i < 3; i++) bodies.push_back(Block(0, 0.6f + 1.1f * i, 0));
  bodies.push_back(Ball(1.2f, 3, 0.1f));
  bodies.back()->velocity[0] = -0.5f;
  std::vector<void*> fill;
  int before = 0;
  if (exhaust) {
    for (unsigned int size : {1u << 20, 1u << 14, 1u << 10, 64u, 1u})
      while (void* p = bkHeapAlloc(size, __FILE__, __LINE__, 0)) fill.push_back(p);
    before = bkHeapFreeSpace();
  }
  for (int i = 0; i < 500; i++) bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
  std::string out;
  if (exhaust) {
    EXPECT_EQ(bkHeapFreeSpace(), before);
    for (void* p : fill) bkHeapFree(p);
  }
  for (_TBBody* b : bodies) {
    out.append(reinterpret_cast<const char*>(b->position), sizeof(TBVector));
    out.append(reinterpret_cast<const char*>(b->orientation), sizeof(TBQuaternion));
    out.append(reinterpret_cast<const char*>(b->velocity), sizeof(TBVector));
    out.append(reinterpret_cast<const char*>(b->angularVelocity), sizeof(TBVector));
  }
  bcSimulationDelete(sim);
  sim_ = nullptr;
  return out;
}

TEST_F(Scene, StacksRepeatBitForBitAndTheStepAllocatesNothing) {
  for (EBSimulationMethodType m : {BSIMMETHOD_PENALTYMETHODS, BSIMMETHOD_CONSTRAINTSOLVER}) {
    SCOPED_TRACE(m);
    const std::string first = RunStack(m, false);
    EXPECT_EQ(RunStack(m, false), first);
    // In a heap with no room left the step runs just the same.
    EXPECT_EQ(RunStack(m, true), first);
  }
}

}  // namespace
